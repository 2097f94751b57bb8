// Controls: views that track the touches on them and send actions to their
// targets for control events. A touch that comes down on a control sends
// touch-down; lifted inside the control's bounds it sends touch-up-inside,
// outside touch-up-outside; cancelled, it sends touch-cancel and nothing
// else. The control is highlighted while the finger is down inside it.
#ifndef PLATFORM_UIKIT_CONTROL_H_
#define PLATFORM_UIKIT_CONTROL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/view.h"

namespace uikit {

using UIControlEvents = uint64_t;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;

using UIControlState = uint64_t;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

class UIControl : public UIView {
 public:
  explicit UIControl(CGRect frame = CGRectZero) : UIView(frame) {}

  // Calls `(target->*action)(sender)` for each of the events; the control
  // does not own the target, and a target that has gone receives nothing.
  // The sender is the control, as `Sender` (an action whose `Sender` the
  // control is not receives nothing).
  template <class T, class Sender>
  void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender*),
                 UIControlEvents events) {
    std::weak_ptr<T> weak = target;
    AddAction(
        [weak, action](UIControl* control) {
          const std::shared_ptr<T> receiver = weak.lock();
          auto* sender = dynamic_cast<Sender*>(control);
          if (receiver && sender) ((*receiver).*action)(sender);
        },
        events);
  }

  // Sends the actions registered for any of the events, in the order they
  // were added.
  void sendActionsForControlEvents(UIControlEvents events);

  // The events that have actions.
  UIControlEvents allControlEvents() const;

  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  UIControlState state() const;

  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

 protected:
  // Called after the state changed, so the control can show it.
  virtual void stateDidChange() {}

 private:
  struct Action {
    std::function<void(UIControl*)> call;
    UIControlEvents events;
  };
  void AddAction(std::function<void(UIControl*)> call, UIControlEvents events);
  bool Inside(const UITouchSet& touches);

  std::vector<Action> actions_;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_CONTROL_H_
