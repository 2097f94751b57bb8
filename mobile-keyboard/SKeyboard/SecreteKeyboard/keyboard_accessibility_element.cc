/*
 * Presents one key of a pad to accessibility by a title and a rectangle in the pad's coordinates.
 * The frame is converted on each request, so it follows a pad that moves.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_accessibility_element.h"

#include "platform/foundation/string16.h"
#include "platform/uikit/device.h"
#include "platform/uikit/window.h"

namespace tastra {

KeyboardAccessibilityElement::KeyboardAccessibilityElement(
    const std::shared_ptr<uikit::UIView>& container, std::optional<std::u16string> title,
    uikit::CGRect rect)
    : UIAccessibilityElement(container),
      container_(container),
      title_(std::move(title)),
      rect_(rect) {}

std::optional<std::u16string> KeyboardAccessibilityElement::accessibilityLabel() const {
  return title_;
}

uikit::CGRect KeyboardAccessibilityElement::accessibilityFrame() const {
  // "6.1.3" reads as 6.1.
  const float version = foundation::FloatValue(uikit::UIDevice::currentDevice().systemVersion());
  // Below 7 the answer is in the key window's coordinates, from 7 on in the screen's.
  if (version < 7.0f) {
    const std::shared_ptr<uikit::UIView> pad = container();
    // The element does not keep its pad alive, so it may be gone by now.
    if (!pad) return uikit::CGRectZero;
    const std::shared_ptr<uikit::UIWindow> keyWindow =
        uikit::UIApplication::sharedApplication().keyWindow();
    return pad->convertRectToView(rect_, keyWindow.get());
  }
  return uikit::UIAccessibilityConvertFrameToScreenCoordinates(rect_,
                                                               accessibilityContainer().get());
}

}  // namespace tastra
