// Accessibility: elements that describe to assistive technologies (the
// screen reader) something on the screen that is not a view of its own, and
// the conversion of a view's rectangle to screen coordinates.
#ifndef PLATFORM_UIKIT_ACCESSIBILITY_H_
#define PLATFORM_UIKIT_ACCESSIBILITY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/geometry.h"

namespace uikit {

class UIView;

using UIAccessibilityTraits = uint64_t;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitButton = 1 << 0;

class UIAccessibilityElement {
 public:
  // The element belongs to `container`, which it does not own.
  explicit UIAccessibilityElement(const std::shared_ptr<UIView>& container);
  virtual ~UIAccessibilityElement() = default;

  // The container, or none once it has gone.
  std::shared_ptr<UIView> accessibilityContainer() const { return container_.lock(); }

  virtual bool isAccessibilityElement() const { return isAccessibilityElement_; }
  void setIsAccessibilityElement(bool is) { isAccessibilityElement_ = is; }
  virtual std::optional<std::u16string> accessibilityLabel() const { return label_; }
  void setAccessibilityLabel(std::optional<std::u16string> label) { label_ = std::move(label); }
  virtual UIAccessibilityTraits accessibilityTraits() const { return traits_; }
  void setAccessibilityTraits(UIAccessibilityTraits traits) { traits_ = traits; }
  // On the screen.
  virtual CGRect accessibilityFrame() const { return frame_; }
  void setAccessibilityFrame(CGRect frame) { frame_ = frame; }

 private:
  std::weak_ptr<UIView> container_;
  bool isAccessibilityElement_ = false;
  std::optional<std::u16string> label_;
  UIAccessibilityTraits traits_ = UIAccessibilityTraitNone;
  CGRect frame_;
};

// The rectangle, given in the view's coordinates, on the screen; the zero
// rectangle for no view.
CGRect UIAccessibilityConvertFrameToScreenCoordinates(CGRect rect, const UIView* view);

}  // namespace uikit

#endif  // PLATFORM_UIKIT_ACCESSIBILITY_H_
