// The fixed digit pad, in the telephone order (1 2 3 / 4 5 6 / 7 8 9, 0 at
// the bottom middle), in four variants by `keyboardType` that differ in the
// bottom-left key: 3 ".", 4 "X", 5 "change" ("切换"), 6 "ABC"; any other
// type leaves that cell empty. It covers the whole keyboard, top strip
// included, with its done key in the strip at the right.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/uikit/button.h"

namespace tastra {

class PKeyboardNumbersView : public IKeyboardView {
 public:
  explicit PKeyboardNumbersView(CGRect frame);

  // The draw pass: rebuilds every key.
  void drawRect(CGRect rect) override;
  // Hands the pressed key's tag to the container, when there is one.
  void keyPressed(uikit::UIButton* sender);

  std::shared_ptr<IKeyboardContainer> parentContainerView() const {
    return parentContainerView_.lock();
  }
  void setParentContainerView(const std::shared_ptr<IKeyboardContainer>& container) {
    parentContainerView_ = container;
  }
  int32_t keyboardType() const { return keyboardType_; }
  void setKeyboardType(int32_t type) { keyboardType_ = type; }
  // The caption of each digit, keyed by the digit.
  const std::map<int64_t, std::u16string>& numberToCharacters() const {
    return numberToCharacters_;
  }
  void setNumberToCharacters(std::map<int64_t, std::u16string> captions) {
    numberToCharacters_ = std::move(captions);
  }

 private:
  std::weak_ptr<IKeyboardContainer> parentContainerView_;
  int32_t keyboardType_ = 0;
  std::map<int64_t, std::u16string> numberToCharacters_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_
