/*
 * Holds what digit pads have in common: the letter captions, the clearing of old keys at a draw
 * pass, and the way from a pressed key to the container, which receives the key's tag as its code.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/digit_pad.h"

#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"

namespace tastra {

DigitPad::DigitPad(CGRect frame) : IKeyboardView(frame) {
  setBackgroundColor(uikit::UIColor::clearColor());
  setNumberToCharacters(DigitCaptions());
}

// Empties the pad so that repeated passes do not pile up keys; new ones must be placed after this
// call.
void DigitPad::drawRect(CGRect rect) {
  IKeyboardView::drawRect(rect);
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
}

std::optional<std::u16string> DigitPad::captionOf(int64_t number) const {
  const auto caption = numberToCharacters_.find(number);
  if (caption == numberToCharacters_.end()) return std::nullopt;
  return caption->second;
}

std::shared_ptr<uikit::UIButton> DigitPad::placeKey(std::shared_ptr<uikit::UIButton> key,
                                                    CGRect frame) {
  key->setFrame(frame);
  // The pad must already be owned by a shared_ptr; in its constructor this pointer would be null.
  key->addTarget(std::static_pointer_cast<DigitPad>(weak_from_this().lock()), &DigitPad::keyPressed,
                 uikit::UIControlEventTouchUpInside);
  return key;
}

void DigitPad::keyPressed(uikit::UIButton* sender) {
  if (const std::shared_ptr<IKeyboardContainer> container = parentContainerView()) {
    container->keyboardKeyPressed(sender->tag());
  }
}

}  // namespace tastra
