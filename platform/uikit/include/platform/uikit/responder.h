// Objects that take part in touch handling and can be the first responder.
// A responder that does not handle a touch passes it on to its next
// responder (a view's superview).
#ifndef PLATFORM_UIKIT_RESPONDER_H_
#define PLATFORM_UIKIT_RESPONDER_H_

#include <set>

namespace uikit {

class UITouch;
class UIEvent;

// The touches of one notification; every touch of a set belongs to it only
// for the length of the call.
using UITouchSet = std::set<UITouch*>;

// Any one touch of the set, or none.
UITouch* anyObject(const UITouchSet& touches);

class UIResponder {
 public:
  UIResponder() = default;
  virtual ~UIResponder();
  UIResponder(const UIResponder&) = delete;
  UIResponder& operator=(const UIResponder&) = delete;

  virtual UIResponder* nextResponder() const { return nullptr; }

  virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
  virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
  virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
  virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

  // One responder at a time is the first responder (the one that takes
  // typed text).
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_RESPONDER_H_
