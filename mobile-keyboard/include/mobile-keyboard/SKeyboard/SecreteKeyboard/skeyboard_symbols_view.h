// The standard symbol pad, in two modes: number mode (the digits and common
// punctuation) and symbol mode (brackets, operators, the currency signs and
// the bullet); its mode key switches between them. Two rows of narrow keys,
// five wide keys between the mode key and delete, and the letters, space
// and done keys. The container places it below its top strip.
//
// In number mode the keys of rows 1 and 2 carry their character's code plus
// tagMagicNumber, so that no tag of one mode is a tag of the other; the
// container receives the plain code.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_SYMBOLS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_SYMBOLS_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/symbol_pad.h"
#include "platform/uikit/button.h"

namespace tastra {

class SKeyboardSymbolsView : public SymbolPad {
 public:
  // In number mode, with an empty map and empty ranges.
  explicit SKeyboardSymbolsView(CGRect frame);

  // Rows 1 to 4, the keys of rows 1 and 2 those of the current mode.
  void createRowKeys(int64_t row) override;
  // The preview of a key of the four ranges; other tags get none.
  void keyDown(int64_t tag, CGRect rect) override;
  // The mode key switches the mode; every other button's tag goes to the
  // container.
  void keyPressed(uikit::UIButton* sender);

  // Setting the mode changes nothing until the next draw pass.
  bool isInnerNumberMode() const { return isInnerNumberMode_; }
  void setIsInnerNumberMode(bool numberMode) { isInnerNumberMode_ = numberMode; }

 protected:
  bool hasTopStrip() const override { return false; }
  TouchState& touchState() override;
  // The first tag of the current mode, else the last.
  int64_t chooseKey(const std::vector<int64_t>& keys) const override;
  std::u16string keyTitle(int64_t tag) override;

 private:
  // The mode key's caption and label for the current mode.
  void ShowMode(uikit::UIButton* modeKey) const;

  bool isInnerNumberMode_ = true;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_SYMBOLS_VIEW_H_
