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

  // What assistive technologies read; a subclass tells its own.
  virtual bool isAccessibilityElement() const { return false; }
  virtual std::optional<std::u16string> accessibilityLabel() const { return std::nullopt; }
  virtual UIAccessibilityTraits accessibilityTraits() const { return UIAccessibilityTraitNone; }
  // On the screen.
  virtual CGRect accessibilityFrame() const { return CGRectZero; }

 private:
  std::weak_ptr<UIView> container_;
};

// The rectangle, given in the view's coordinates, on the screen; the zero
// rectangle for no view.
CGRect UIAccessibilityConvertFrameToScreenCoordinates(CGRect rect, const UIView* view);

}  // namespace uikit

#endif  // PLATFORM_UIKIT_ACCESSIBILITY_H_
