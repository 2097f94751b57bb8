// Describes one key that a pad draws itself (and has no view of its own) to
// assistive technologies: its label, the button trait and its frame on the
// screen, worked out anew on every request.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_ACCESSIBILITY_ELEMENT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_ACCESSIBILITY_ELEMENT_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/accessibility.h"
#include "platform/uikit/view.h"

namespace tastra {

class KeyboardAccessibilityElement : public uikit::UIAccessibilityElement {
 public:
  // The element of the key `title` at `rect` in the pad's coordinates. The
  // element refers to the pad without owning it, since the pad holds its
  // elements.
  KeyboardAccessibilityElement(const std::shared_ptr<uikit::UIView>& container,
                               std::optional<std::u16string> title, uikit::CGRect rect);

  bool isAccessibilityElement() const override { return true; }
  std::optional<std::u16string> accessibilityLabel() const override;
  uikit::UIAccessibilityTraits accessibilityTraits() const override {
    return uikit::UIAccessibilityTraitButton;
  }
  // Before version 7 of the system the key window's coordinates, from 7 on
  // the screen's.
  uikit::CGRect accessibilityFrame() const override;

  std::shared_ptr<uikit::UIView> container() const { return container_.lock(); }
  void setContainer(const std::shared_ptr<uikit::UIView>& container) { container_ = container; }
  const std::optional<std::u16string>& title() const { return title_; }
  void setTitle(std::optional<std::u16string> title) { title_ = std::move(title); }
  uikit::CGRect rect() const { return rect_; }
  void setRect(uikit::CGRect rect) { rect_ = rect; }

 private:
  std::weak_ptr<uikit::UIView> container_;
  std::optional<std::u16string> title_;
  uikit::CGRect rect_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_ACCESSIBILITY_ELEMENT_H_
