/*
 * Maps a touch's stored location into a view's coordinates, returning it unchanged without a view
 * or window, and gathers an event's touches as a set of raw pointers.
 */
#include "platform/uikit/touch.h"

#include "platform/uikit/view.h"
#include "platform/uikit/window.h"

namespace uikit {

UITouch::UITouch(std::shared_ptr<UIWindow> window, CGPoint location)
    : window_(std::move(window)), location_(location) {}

CGPoint UITouch::locationInView(const UIView* view) const {
  if (!view || !window_) return location_;
  return window_->convertPointToView(location_, view);
}

UITouchSet UIEvent::allTouches() const {
  UITouchSet set;
  for (const auto& touch : touches_) set.insert(touch.get());
  return set;
}

}  // namespace uikit
