/*
 * Keeps pads in the order they were shown, newest last, beside a count that push, pop and flush
 * set again from the container.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboad_stack.h"

#include <algorithm>

namespace tastra {

namespace {

// Room for the usual history without growing.
constexpr size_t kInitialRoom = 10;

}  // namespace

void KeyboadStack::push(const Pad& pad) {
  if (container_.capacity() == 0) container_.reserve(kInitialRoom);
  container_.push_back(pad);
  count_ = static_cast<int64_t>(container_.size());
}

KeyboadStack::Pad KeyboadStack::pop() {
  if (count_ == 0 || container_.empty()) return nullptr;
  Pad top = container_.back();
  // Takes out each copy of the top: a, b, a leaves b. The copy in top keeps the pad alive
  // meanwhile.
  container_.erase(std::remove(container_.begin(), container_.end(), top), container_.end());
  count_ = static_cast<int64_t>(container_.size());
  return top;
}

KeyboadStack::Pad KeyboadStack::topObject() const {
  return container_.empty() ? nullptr : container_.back();
}

void KeyboadStack::flush() {
  container_.clear();
  count_ = 0;
}

}  // namespace tastra
