/*
 * Turns calls on one finger into touch events for a window. A non-null touch_ marks the finger as
 * down, and the same UITouch serves the whole sequence, from began to ended or cancelled.
 */
#include "platform/uikit/finger.h"

#include <stdexcept>
#include <utility>

namespace uikit {

Finger::Finger(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

void Finger::Report(UITouchPhase phase) {
  window_->displayIfNeeded();
  touch_->setPhase(phase);
  UIEvent event({touch_});
  window_->sendEvent(&event);
}

void Finger::down(CGPoint point) {
  if (touch_) throw std::logic_error("the finger is already down");
  touch_ = std::make_shared<UITouch>(window_, point);
  Report(UITouchPhase::kBegan);
}

void Finger::move(CGPoint point) {
  if (!touch_) throw std::logic_error("the finger is not down");
  touch_->moveTo(point);
  Report(UITouchPhase::kMoved);
}

void Finger::up() {
  if (!touch_) throw std::logic_error("the finger is not down");
  Report(UITouchPhase::kEnded);
  // Cleared only after the report, which still uses touch_; a handler calling down() during that
  // report therefore gets the logic_error.
  touch_.reset();
}

void Finger::cancel() {
  if (!touch_) throw std::logic_error("the finger is not down");
  Report(UITouchPhase::kCancelled);
  touch_.reset();
}

void Finger::tap(CGPoint point) {
  down(point);
  up();
}

}  // namespace uikit
