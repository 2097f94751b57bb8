/*
 * Turns an event's touches into calls on views and keeps track of the key window. sendEvent first
 * gives each beginning touch the view under it and then delivers by that link, so a touch stays
 * with its view wherever it moves.
 */
#include "platform/uikit/window.h"

#include <map>
#include <utility>

namespace uikit {

UIWindow::UIWindow(CGRect frame) : UIView(frame) { setHidden(true); }

void UIWindow::makeKeyWindow() {
  // shared_from_this throws unless a shared_ptr already owns the window, so this cannot be called
  // from a constructor.
  UIApplication::sharedApplication().keyWindow_ =
      std::static_pointer_cast<UIWindow>(shared_from_this());
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

bool UIWindow::isKeyWindow() const {
  return UIApplication::sharedApplication().keyWindow().get() == this;
}

void UIWindow::sendEvent(UIEvent* event) {
  // A handler may drop the last outside reference to the window while it is still delivering.
  const std::shared_ptr<UIView> keep = shared_from_this();
  for (UITouch* touch : event->allTouches()) {
    if (touch->phase() != UITouchPhase::kBegan || touch->view()) continue;
    if (UIView* hit = hitTest(touch->locationInView(nullptr), event)) {
      touch->setView(hit->shared_from_this());
    }
  }
  // The touches of each view and phase together, in one call.
  std::map<std::pair<UIView*, UITouchPhase>, UITouchSet> groups;
  for (UITouch* touch : event->allTouches()) {
    // Touches that hit nothing when they began have no view and are dropped here.
    if (touch->view()) groups[{touch->view(), touch->phase()}].insert(touch);
  }
  for (const auto& [key, touches] : groups) {
    UIView* view = key.first;
    switch (key.second) {
      case UITouchPhase::kBegan:
        view->touchesBegan(touches, event);
        break;
      case UITouchPhase::kMoved:
        view->touchesMoved(touches, event);
        break;
      case UITouchPhase::kEnded:
        view->touchesEnded(touches, event);
        break;
      case UITouchPhase::kCancelled:
        view->touchesCancelled(touches, event);
        break;
    }
  }
}

UIApplication& UIApplication::sharedApplication() {
  static UIApplication application;
  return application;
}

}  // namespace uikit
