// The standard digit pad: the ten digits in a random order drawn anew on
// every draw pass, with the telephone letters under 2 to 9 wherever they
// land, done at the bottom left and delete at the bottom right. The
// container places it below its top strip.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/uikit/button.h"

namespace tastra {

class SKeyboardNumbersView : public IKeyboardView {
 public:
  explicit SKeyboardNumbersView(CGRect frame);

  // The draw pass: rebuilds every key in a new order.
  void drawRect(CGRect rect) override;
  // Hands the pressed key's tag to the container, when there is one.
  void keyPressed(uikit::UIButton* sender);
  // A random order of 0 to 9: ten draws R from the random source, each
  // taking element R mod n of the n digits left.
  std::vector<int64_t> randomArray();

  // The container, not owned; none when it has gone or was never set.
  std::shared_ptr<IKeyboardContainer> parentContainerView() const {
    return parentContainerView_.lock();
  }
  void setParentContainerView(const std::shared_ptr<IKeyboardContainer>& container) {
    parentContainerView_ = container;
  }
  // Captions by digit after initialisation, by position after a draw pass.
  const std::map<int64_t, std::u16string>& numberToCharacters() const {
    return numberToCharacters_;
  }
  void setNumberToCharacters(std::map<int64_t, std::u16string> captions) {
    numberToCharacters_ = std::move(captions);
  }

  // For tests only: the source of the 32-bit random numbers in place of the
  // system's arc4random.
  void setRandomSourceForTesting(std::function<uint32_t()> source) {
    randomSource_ = std::move(source);
  }

 private:
  std::weak_ptr<IKeyboardContainer> parentContainerView_;
  std::map<int64_t, std::u16string> numberToCharacters_;
  std::function<uint32_t()> randomSource_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_
