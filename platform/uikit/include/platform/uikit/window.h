// Windows: the root views that lie on the screen at their frames, and the
// application that knows which one is the key window. A window delivers the
// touches of an event to the views they came down on.
#ifndef PLATFORM_UIKIT_WINDOW_H_
#define PLATFORM_UIKIT_WINDOW_H_

#include <memory>

#include "platform/uikit/touch.h"
#include "platform/uikit/view.h"

namespace uikit {

class UIWindow : public UIView {
 public:
  // A window starts hidden; `makeKeyAndVisible` shows it.
  explicit UIWindow(CGRect frame = CGRectZero);

  void makeKeyWindow();
  void makeKeyAndVisible();
  bool isKeyWindow() const;

  // Finds the view a beginning touch came down on (hit testing) and calls
  // the touch notification of each touch's phase on its view.
  virtual void sendEvent(UIEvent* event);

  UIResponder* nextResponder() const override { return nullptr; }
};

class UIApplication {
 public:
  static UIApplication& sharedApplication();

  // The key window, or none; the application does not own it.
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }

 private:
  friend class UIWindow;
  std::weak_ptr<UIWindow> keyWindow_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_WINDOW_H_
