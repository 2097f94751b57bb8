// One finger on a window's screen, as the device's touch screen reports it:
// the host app feeds its own pointer input through it, tests their taps.
// Before every report the window's display pass runs, so that the finger
// meets what the screen shows: every change is on the screen before the next
// input is taken.
#ifndef PLATFORM_UIKIT_FINGER_H_
#define PLATFORM_UIKIT_FINGER_H_

#include <memory>

#include "platform/uikit/touch.h"
#include "platform/uikit/window.h"

namespace uikit {

class Finger {
 public:
  explicit Finger(std::shared_ptr<UIWindow> window);

  // Points are in the window's coordinates. `down` while the finger is
  // down, or `move`, `up` or `cancel` while it is not, throw
  // std::logic_error.
  void down(CGPoint point);
  void move(CGPoint point);
  void up();
  // The device takes the touch away (a call comes in, say).
  void cancel();
  // Down and up at the same point.
  void tap(CGPoint point);

 private:
  void Report(UITouchPhase phase);

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UITouch> touch_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_FINGER_H_
