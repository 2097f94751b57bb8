// The symbol pad of the new-login set: all 35 symbols in four fixed rows,
// delete, the keys to the set's digit and letter pads, and a done key in the
// keyboard's top strip, which the pad covers too. A key's tag is its
// symbol's code, kept as decimal text in the pad's symbol dictionary.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_SYMBOLS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_SYMBOLS_VIEW_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/symbol_pad.h"
#include "platform/uikit/button.h"

namespace tastra {

// Symbol -> decimal text of its code.
using SymbolDictionary = std::map<std::u16string, std::u16string>;

class PKeyboardSymbolsView : public SymbolPad {
 public:
  // With the 35-entry dictionary and an empty map.
  explicit PKeyboardSymbolsView(CGRect frame);

  // Rows 0 to 4, row 0 the done key in the top strip.
  void createRowKeys(int64_t row) override;
  void keyDown(int64_t tag, CGRect rect) override;
  // Every button's tag goes to the container.
  void keyPressed(uikit::UIButton* sender);
  // The symbol whose dictionary entry is `text`; the empty text for none.
  std::u16string findKeyByObject(const std::u16string& text) const;

  const SymbolDictionary& symbolsDic() const { return symbolsDic_; }
  void setSymbolsDic(SymbolDictionary dictionary) { symbolsDic_ = std::move(dictionary); }
  // Kept for the host app; the pad neither sets nor reads it.
  const std::optional<std::vector<std::u16string>>& symbols() const { return symbols_; }
  void setSymbols(std::optional<std::vector<std::u16string>> symbols) {
    symbols_ = std::move(symbols);
  }

 protected:
  bool hasTopStrip() const override { return true; }
  TouchState& touchState() override;
  // The first tag recorded for the rectangle.
  int64_t chooseKey(const std::vector<int64_t>& keys) const override;
  std::u16string keyTitle(int64_t tag) override;

 private:
  // The tag of the symbol: its dictionary entry's value; 0 without one.
  int64_t TagOf(const std::u16string& symbol) const;

  SymbolDictionary symbolsDic_;
  std::optional<std::vector<std::u16string>> symbols_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_SYMBOLS_VIEW_H_
