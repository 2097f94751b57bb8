/*
 * Builds a symbol keyboard and maps between symbols and key codes. The table in Row is the single
 * source: the constructor copies it into symbolsDic_, createRowKeys draws the keys in its order
 * with the codes as tags, and the lookups turn a tag back into its symbol for titles and previews.
 * Control keys have tags of their own and report through keyPressed.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"

#include <memory>

#include "SKeyboard/SecreteKeyboard/drawn_pad_layout.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/control_keys.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/foundation/string16.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

namespace {

struct Entry {
  const char16_t* symbol;
  const char16_t* code;
};

// The symbols row by row, each with its code.
const std::vector<Entry>& Row(int64_t row) {
  static const std::vector<Entry> rows[] = {
      {{u"!", u"85"},
       {u"@", u"95"},
       {u"#", u"66"},
       {u"$", u"93"},
       {u"%", u"67"},
       {u"^", u"68"},
       {u"&", u"94"},
       {u"*", u"69"},
       {u"(", u"91"},
       {u")", u"92"}},
      {{u"'", u"86"},
       {u"\"", u"96"},
       {u"=", u"71"},
       {u"_", u"72"},
       {u":", u"89"},
       {u";", u"90"},
       {u"?", u"84"},
       {u"~", u"75"},
       {u"|", u"74"},
       {u"\u2022", u"81"}},
      {{u"+", u"70"},
       {u"-", u"87"},
       {u"\\", u"73"},
       {u"/", u"88"},
       {u"[", u"62"},
       {u"]", u"63"},
       {u"{", u"64"},
       {u"}", u"65"}},
      {{u",", u"83"},
       {u".", u"82"},
       {u"<", u"76"},
       {u">", u"77"},
       {u"\u20AC", u"78"},
       {u"\u00A3", u"79"},
       {u"\u00A5", u"80"}},
  };
  // Valid rows are 1 to 4. Row 0 is the strip, which has no symbols, and must not be passed here.
  return rows[row - 1];
}

}  // namespace

PKeyboardSymbolsView::PKeyboardSymbolsView(CGRect frame) : SymbolPad(frame) {
  for (int64_t row = 1; row <= 4; ++row) {
    for (const Entry& entry : Row(row)) symbolsDic_[entry.symbol] = entry.code;
  }
}

DrawnKeyPad::TouchState& PKeyboardSymbolsView::touchState() {
  // One state serves all instances of this class and outlives each of them.
  static TouchState state;
  return state;
}

int64_t PKeyboardSymbolsView::TagOf(const std::u16string& symbol) const {
  const auto entry = symbolsDic_.find(symbol);
  // "!" is stored as "85" and gives tag 85; an unknown symbol gives 0, which no entry uses.
  return entry == symbolsDic_.end() ? 0 : foundation::IntValue(entry->second);
}

void PKeyboardSymbolsView::createRowKeys(int64_t row) {
  const DrawnPadLayout layout(TopStripHeight());
  const CGFloat w = layout.width, b = layout.side, d = layout.key, g = layout.gap;
  const CGFloat h = layout.height, y = layout.RowTop(row);
  const CGFloat s = ByDeviceClass(44.5, 56, 44);  // S, the control keys' width
  // The lock yields a pointer only while a shared_ptr owns the view, so rows cannot be wired up
  // from the constructor.
  const auto self = std::static_pointer_cast<PKeyboardSymbolsView>(weak_from_this().lock());
  auto add = [&](const std::shared_ptr<UIButton>& key) {
    key->addTarget(self, &PKeyboardSymbolsView::keyPressed, uikit::UIControlEventTouchUpInside);
    addSubview(key);
  };
  auto drawRow = [&](CGFloat x) {
    int64_t i = 0;
    for (const Entry& entry : Row(row)) {
      drawKey(TagOf(entry.symbol), entry.symbol, i,
              CGRectMake(x + static_cast<CGFloat>(i) * (d + g), y, d, h), false);
      ++i;
    }
  };

  // Each control key is looked up by tag before it is added, so a repeated call for the same row
  // does not add a second one.
  if (row == 0 && !subviewWithTag(kKeyDone)) {
    add(MakeStripDoneKey(w, layout.strip));
  } else if (row == 1 || row == 2) {
    drawRow(b);
  } else if (row == 3) {
    drawRow((w - 8 * d - 8 * g - h) / 2);
    if (!subviewWithTag(kKeyDelete)) {
      add(MakeControlKey(DeleteKeyLook(UIColor::blackColor(), UIFont::systemFontOfSize(18)),
                         CGRectMake(w - g - s, y, s, h)));
    }
  } else if (row == 4) {
    if (!subviewWithTag(kKeyNewLoginNumbers)) {
      add(MakeControlKey(
          PadKeyLook(kKeyNewLoginNumbers, u"123", kDigitPadLabel, UIFont::systemFontOfSize(18)),
          CGRectMake(b, y, s, h)));
    }
    if (!subviewWithTag(kKeyNewLoginCharacters)) {
      add(MakeControlKey(
          PadKeyLook(kKeyNewLoginCharacters, u"ABC", kLetterPadLabel, UIFont::systemFontOfSize(18)),
          CGRectMake(w - s - b, y, s, h)));
    }
    // Centres the seven keys and six gaps: s and inner cancel out, so the row starts at (w - 7 * d
    // - 6 * g) / 2.
    const CGFloat inner = b + 0.5, margin = (w - 7 * d - 6 * g - 2 * s - 2 * inner) / 2;
    drawRow(s + inner + margin);
  }
  writeRanges();
}

void PKeyboardSymbolsView::keyDown(int64_t tag, CGRect rect) {
  removePreview();
  int32_t style = 1;
  // The end keys are tested before the range, so they keep their own style even if wideKeyRange()
  // contains their tag; keys that match nothing keep style 1.
  if (tag == TagOf(u"!") || tag == TagOf(u"'") || tag == TagOf(u"+")) {
    style = 2;  // at a row's left end
  } else if (tag == TagOf(u")") || tag == TagOf(u"|")) {
    style = 0;  // at its right end
  } else if (foundation::NSLocationInRange(static_cast<uint64_t>(tag), wideKeyRange())) {
    style = 3;
  }
  showPreview(findKeyByObject(foundation::Literal(std::to_string(tag))), style, rect);
}

void PKeyboardSymbolsView::keyPressed(UIButton* sender) { sendToContainer(sender->tag()); }

// The map is keyed by symbol, so this scans all of it for the code. The codes in the table are
// distinct, so at most one symbol matches: "85" gives "!", and a code without an entry gives an
// empty string.
std::u16string PKeyboardSymbolsView::findKeyByObject(const std::u16string& text) const {
  std::u16string found;
  for (const auto& [symbol, code] : symbolsDic_) {
    if (code == text) found = symbol;
  }
  return found;
}

int64_t PKeyboardSymbolsView::chooseKey(const std::vector<int64_t>& keys) const {
  // The list must not be empty, because front() on an empty vector is undefined.
  return keys.front();
}

std::u16string PKeyboardSymbolsView::keyTitle(int64_t tag) {
  return findKeyByObject(foundation::Literal(std::to_string(tag)));
}

}  // namespace tastra
