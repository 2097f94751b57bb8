/*
 * Turns touches into control events and passes these to the stored actions. A touch that begins
 * sets tracking_, moves adjust the highlight, and the end or the cancel clears both and sends one
 * closing event; without tracking_ these do nothing. Actions run in the order they were added,
 * when their mask shares a bit with the events sent.
 */
#include "platform/uikit/control.h"

#include "platform/uikit/touch.h"

namespace uikit {

void UIControl::AddAction(std::function<void(UIControl*)> call, UIControlEvents events) {
  actions_.push_back(Action{std::move(call), events});
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
  // An action may take the control out of its tree or add actions.
  const std::shared_ptr<UIView> keep = weak_from_this().lock();
  const std::vector<Action> actions = actions_;
  for (const Action& action : actions) {
    if (action.events & events) action.call(this);
  }
}

UIControlEvents UIControl::allControlEvents() const {
  UIControlEvents events = 0;
  for (const Action& action : actions_) events |= action.events;
  return events;
}

void UIControl::setHighlighted(bool highlighted) {
  // Setting the same value again stops here, so stateDidChange runs only on a real change, however
  // many moves arrive.
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

void UIControl::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

UIControlState UIControl::state() const {
  return (highlighted_ ? UIControlStateHighlighted : 0) | (selected_ ? UIControlStateSelected : 0);
}

// Without a touch in the set the answer is false, which counts as outside.
bool UIControl::Inside(const UITouchSet& touches) {
  const UITouch* touch = anyObject(touches);
  return touch && pointInside(touch->locationInView(this), nullptr);
}

void UIControl::touchesBegan(const UITouchSet& /*touches*/, UIEvent* /*event*/) {
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* /*event*/) {
  if (tracking_) setHighlighted(Inside(touches));
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* /*event*/) {
  if (!tracking_) return;
  // Tracking and highlight are cleared before the event goes out, so the actions already find the
  // control at rest.
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(Inside(touches) ? UIControlEventTouchUpInside
                                              : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet& /*touches*/, UIEvent* /*event*/) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}

}  // namespace uikit
