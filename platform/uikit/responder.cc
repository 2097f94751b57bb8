/*
 * Passes unhandled touches up the responder chain and tracks the first responder in one global
 * pointer that owns nothing. Each default touch method calls the same method on the next
 * responder, until an override handles it or the chain ends.
 */
#include "platform/uikit/responder.h"

namespace uikit {

namespace {

UIResponder* g_firstResponder = nullptr;

}  // namespace

UITouch* anyObject(const UITouchSet& touches) {
  return touches.empty() ? nullptr : *touches.begin();
}

UIResponder::~UIResponder() {
  // Without this the global pointer would outlive the object it points to.
  if (g_firstResponder == this) g_firstResponder = nullptr;
}

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::becomeFirstResponder() {
  if (g_firstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  // The current holder must give way first; if it refuses, it stays first responder and this call
  // fails.
  if (g_firstResponder && !g_firstResponder->resignFirstResponder()) return false;
  g_firstResponder = this;
  return true;
}

bool UIResponder::resignFirstResponder() {
  if (g_firstResponder == this) g_firstResponder = nullptr;
  // Also true for a responder that was not first, in which case nothing changes.
  return true;
}

bool UIResponder::isFirstResponder() const { return g_firstResponder == this; }

}  // namespace uikit
