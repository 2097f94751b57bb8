// What the two digit pads do alike: their key buttons are those of the
// digit pads' button set, made anew on every draw pass, each with the pad
// as its target; a pressed button's tag goes to the container. Both show
// the telephone letters under the digits 2 to 9.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/uikit/button.h"

namespace tastra {

class DigitPad : public IKeyboardView {
 public:
  // Hands the pressed key's tag to the container, when there is one.
  void keyPressed(uikit::UIButton* sender);

  // The container, not owned; none when it has gone or was never set.
  std::shared_ptr<IKeyboardContainer> parentContainerView() const {
    return parentContainerView_.lock();
  }
  void setParentContainerView(const std::shared_ptr<IKeyboardContainer>& container) {
    parentContainerView_ = container;
  }
  // The captions of the digit keys, keyed by digit after initialisation
  // (the shuffled pad keys them by position once it has drawn).
  const std::map<int64_t, std::u16string>& numberToCharacters() const {
    return numberToCharacters_;
  }
  void setNumberToCharacters(std::map<int64_t, std::u16string> captions) {
    numberToCharacters_ = std::move(captions);
  }

 protected:
  // Clear, with the telephone letters as its captions.
  explicit DigitPad(CGRect frame);

  // The draw pass begins by removing every key.
  void drawRect(CGRect rect) override;
  // The caption kept under the number; none when there is none.
  std::optional<std::u16string> captionOf(int64_t number) const;
  // Gives the key its frame and the pad as its target for touch-up-inside.
  std::shared_ptr<uikit::UIButton> placeKey(std::shared_ptr<uikit::UIButton> key, CGRect frame);

 private:
  std::weak_ptr<IKeyboardContainer> parentContainerView_;
  std::map<int64_t, std::u16string> numberToCharacters_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_H_
