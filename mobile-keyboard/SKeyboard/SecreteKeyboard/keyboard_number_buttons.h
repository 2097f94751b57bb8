// Every key button the digit pads can show, made in one go and styled, each
// carrying its key code as its tag; a pad picks the buttons it needs by
// name. The object itself is a button that is never shown: it only holds
// the dictionary for one layout pass.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_NUMBER_BUTTONS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_NUMBER_BUTTONS_H_

#include <map>
#include <memory>
#include <string>

#include "platform/uikit/button.h"

namespace tastra {

// Buttons by name.
using ButtonDictionary = std::map<std::u16string, std::shared_ptr<uikit::UIButton>>;

// The button of that name, or none.
std::shared_ptr<uikit::UIButton> objectForKey(const ButtonDictionary& buttons,
                                              const std::u16string& name);

class KeyboardNumberButtons : public uikit::UIButton {
 public:
  // An empty dictionary, then every button.
  KeyboardNumberButtons();

  const ButtonDictionary& buttons() const { return buttons_; }
  void setButtons(ButtonDictionary buttons) { buttons_ = std::move(buttons); }

  // Makes the buttons "0" to "9", "delete", "done_inner", "done_outer",
  // ".", "X", "change" and "ABC", replacing any of the same name.
  void creatButtons();

 private:
  ButtonDictionary buttons_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_NUMBER_BUTTONS_H_
