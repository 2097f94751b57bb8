// The keyboard container's history of shown pads, oldest first. It is a
// history, not a list of what shows: the same pad may stand in it several
// times, and popping a pad takes all its copies at once.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOAD_STACK_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOAD_STACK_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"

namespace tastra {

class KeyboadStack {
 public:
  using Pad = std::shared_ptr<IKeyboardView>;

  // Appends the pad.
  void push(const Pad& pad);
  // None, changing nothing, when `count` is 0 or there are no entries;
  // otherwise the last entry, after removing every entry that is that pad.
  Pad pop();
  // The last entry, or none.
  Pad topObject() const;
  // Removes every entry.
  void flush();

  // The number of entries as last set: push, pop and flush keep it so.
  int64_t count() const { return count_; }
  void setCount(int64_t count) { count_ = count; }
  std::vector<Pad>& container() { return container_; }
  void setContainer(std::vector<Pad> container) { container_ = std::move(container); }

 private:
  int64_t count_ = 0;
  std::vector<Pad> container_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOAD_STACK_H_
