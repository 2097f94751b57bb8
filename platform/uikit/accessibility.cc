/*
 * Ties an element weakly to its container and moves rectangles to screen coordinates, changing the
 * origin and keeping the size.
 */
#include "platform/uikit/accessibility.h"

#include "platform/uikit/view.h"

namespace uikit {

UIAccessibilityElement::UIAccessibilityElement(const std::shared_ptr<UIView>& container)
    : container_(container) {}

CGRect UIAccessibilityConvertFrameToScreenCoordinates(CGRect rect, const UIView* view) {
  if (!view) return CGRectZero;
  return CGRect{view->convertPointToScreen(rect.origin), rect.size};
}

}  // namespace uikit
