// Touches and the events that carry them. A touch is one finger on the
// screen from the moment it comes down until it is lifted or the touch is
// cancelled; it belongs to the view it came down on for its whole life.
#ifndef PLATFORM_UIKIT_TOUCH_H_
#define PLATFORM_UIKIT_TOUCH_H_

#include <memory>
#include <vector>

#include "platform/uikit/geometry.h"
#include "platform/uikit/responder.h"

namespace uikit {

class UIView;
class UIWindow;

enum class UITouchPhase { kBegan, kMoved, kEnded, kCancelled };

class UITouch {
 public:
  // A touch coming down at a point of the window (its bounds coordinates).
  UITouch(std::shared_ptr<UIWindow> window, CGPoint location);

  UITouchPhase phase() const { return phase_; }
  // The view the touch came down on; none until the window has delivered
  // its beginning, or when it came down on no view.
  UIView* view() const { return view_.get(); }
  UIWindow* window() const { return window_.get(); }

  // The location in the coordinates of `view` (of the window for none).
  CGPoint locationInView(const UIView* view) const;

  // The reporting side: the touch screen (a Finger) moves, ends or cancels
  // the touch, the window records the view it came down on.
  void setPhase(UITouchPhase phase) { phase_ = phase; }
  void moveTo(CGPoint location) { location_ = location; }
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

 private:
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UIView> view_;
  UITouchPhase phase_ = UITouchPhase::kBegan;
  CGPoint location_;
};

class UIEvent {
 public:
  explicit UIEvent(std::vector<std::shared_ptr<UITouch>> touches) : touches_(std::move(touches)) {}

  UITouchSet allTouches() const;

 private:
  std::vector<std::shared_ptr<UITouch>> touches_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_TOUCH_H_
