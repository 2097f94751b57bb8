#include "mobile-keyboard/SKeyboard/SecreteKeyboard/control_keys.h"

#include "platform/uikit/image.h"

namespace tastra {

std::shared_ptr<uikit::UIButton> MakeControlKey(const ControlKeyLook& look, uikit::CGRect frame) {
  std::shared_ptr<uikit::UIButton> key = uikit::UIButton::buttonWithType(uikit::UIButtonTypeCustom);
  key->setFrame(frame);
  key->setTag(look.tag);
  if (look.title) key->setTitle(look.title, uikit::UIControlStateNormal);
  if (look.accessibilityLabel) key->setAccessibilityLabel(look.accessibilityLabel);
  for (const auto& [state, name] : look.backgroundImages) {
    key->setBackgroundImage(uikit::UIImage::imageNamed(name), state);
  }
  for (const auto& [state, name] : look.images) {
    key->setImage(uikit::UIImage::imageNamed(name), state);
  }
  for (const auto& [state, colour] : look.titleColors) key->setTitleColor(colour, state);
  if (look.titleFont) key->titleLabel()->setFont(*look.titleFont);
  return key;
}

}  // namespace tastra
