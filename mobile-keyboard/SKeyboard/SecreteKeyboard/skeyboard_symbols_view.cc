/*
 * Lays out and runs a key pad that switches between a digit page and a symbol page. createRowKeys
 * draws the character keys of rows 1 to 3 and adds buttons for the control keys of rows 3 and 4.
 * isInnerNumberMode_ decides which tags the first two rows get. A press on the mode key flips it
 * and empties the tag map, which the next draw pass fills again, whereas the other control keys
 * send their tags to the container.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"

#include <memory>

#include "SKeyboard/SecreteKeyboard/drawn_pad_layout.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/control_keys.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

namespace {

constexpr char16_t kToSymbols[] = u"#+=";
constexpr char16_t kToNumbers[] = u"123";

ControlKeyLook ModeKeyLook() {
  // Has no title or label, because ShowMode sets both and they change with the mode.
  return {kKeySymbolMode,
          std::nullopt,
          std::nullopt,
          {{uikit::UIControlStateNormal, u"key_fat_normal"},
           {uikit::UIControlStateHighlighted, u"key_fat_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::blackColor()}},
          UIFont::systemFontOfSize(18)};
}

// The letters and space keys.
ControlKeyLook LastRowLook(int64_t tag) {
  const bool space = tag == kKeySpace;
  return {
      tag,
      space ? kSpaceTitle : u"ABC",
      space ? std::nullopt : std::optional<std::u16string>(kLetterPadLabel),
      {{uikit::UIControlStateNormal, space ? u"key_space_normal" : u"key_mood_normal"},
       {uikit::UIControlStateHighlighted, space ? u"key_space_pressed" : u"key_mood_pressed"}},
      {},
      {{uikit::UIControlStateNormal, UIColor::whiteColor()},
       {uikit::UIControlStateHighlighted, space ? UIColor::blackColor() : UIColor::whiteColor()}},
      UIFont::systemFontOfSize(18)};
}

}  // namespace

SKeyboardSymbolsView::SKeyboardSymbolsView(CGRect frame) : SymbolPad(frame) {}

DrawnKeyPad::TouchState& SKeyboardSymbolsView::touchState() {
  // A single state shared by all pads of this class, since the static is made once and outlives
  // them.
  static TouchState state;
  return state;
}

void SKeyboardSymbolsView::createRowKeys(int64_t row) {
  const DrawnPadLayout layout(0);
  const CGFloat w = layout.width, b = layout.side, d = layout.key, g = layout.gap;
  const CGFloat f = layout.fat, h = layout.height, y = layout.RowTop(row);
  const auto self = std::static_pointer_cast<SKeyboardSymbolsView>(weak_from_this().lock());
  auto add = [&](const ControlKeyLook& look, uikit::CGRect frame) {
    // Buttons stay in place between draw passes, so a repeated pass finds them by tag and adds no
    // second copy.
    if (subviewWithTag(look.tag)) return;
    const std::shared_ptr<UIButton> key = MakeControlKey(look, frame);
    key->addTarget(self, &SKeyboardSymbolsView::keyPressed, look.events);
    addSubview(key);
  };

  if (row == 1 || row == 2) {
    // The mode changes the tags but not the frames, so the same place carries tag 255 in number
    // mode and 62 in symbol mode.
    const int64_t first = row == 1 ? (isInnerNumberMode_ ? kNumberRow1First : kSymbolRow1First)
                                   : (isInnerNumberMode_ ? kNumberRow2First : kSymbolRow2First);
    for (int64_t i = 0; i < kSymbolRowLength; ++i) {
      const int64_t tag = first + i;
      drawKey(tag, GetStringUsingIndex(static_cast<int32_t>(tag)), i,
              CGRectMake(b + static_cast<CGFloat>(i) * (d + g), y, d, h), false);
    }
  } else if (row == 3) {
    const CGFloat e = ByDeviceClass(48.8, 53, 38), inner = b + 0.5;  // E, the wide keys' width
    // Shares the leftover width between both sides of the wide keys. At width 320 it is (320 - 190
    // - 16 - 76 - 5) / 2 = 16.5, so the first wide key starts at 2.5 + 38 + 16.5 = 57.
    const CGFloat margin = (w - 5 * e - 4 * g - 2 * f - 2 * inner) / 2;
    for (int64_t i = 0; i < kWideKeyCount; ++i) {
      const int64_t tag = kWideKeyFirst + i;
      drawKey(tag, GetStringUsingIndex(static_cast<int32_t>(tag)), i,
              CGRectMake(inner + f + margin + static_cast<CGFloat>(i) * (e + g), y, e, h), true);
    }
    add(ModeKeyLook(), CGRectMake(inner, y, f, h));
    // Needed on a repeated pass too: add skips an existing button, and the mode may have been set
    // from outside since.
    ShowMode(dynamic_cast<UIButton*>(subviewWithTag(kKeySymbolMode)));
    add(DeleteKeyLook(UIColor::blackColor(), UIFont::systemFontOfSize(18)),
        CGRectMake(w - inner - f, y, f, h));
  } else if (row == 4) {
    // Space spans five character keys and four gaps. At width 320 that is 140 + 16 = 156, leaving
    // (320 - 156 - 8 - 4) / 2 = 76 for each side key.
    const CGFloat space = 5 * d + 4 * g, side = (w - space - 2 * g - 2 * b) / 2;
    add(LastRowLook(kKeyCharacters), CGRectMake(b, y, side, h));
    add(LastRowLook(kKeySpace), CGRectMake(b + side + g, y, space, h));
    add(DoneKeyLook(), CGRectMake(b + side + g + space + g, y, side, h));
  }
  writeRanges();
}

// The caption names the page a press leads to, so number mode shows #+=.
void SKeyboardSymbolsView::ShowMode(UIButton* modeKey) const {
  if (!modeKey) return;
  modeKey->setTitle(isInnerNumberMode_ ? kToSymbols : kToNumbers, uikit::UIControlStateNormal);
  modeKey->setAccessibilityLabel(isInnerNumberMode_ ? kSymbolPadLabel : kDigitPadLabel);
}

void SKeyboardSymbolsView::keyDown(int64_t tag, CGRect rect) {
  // Goes before the range check, so a tag without a preview still clears the bubble of the key
  // before it.
  removePreview();
  const auto t = static_cast<uint64_t>(tag);
  if (!foundation::NSLocationInRange(t, numberRange()) &&
      !foundation::NSLocationInRange(t, noramlSymbolRange()) &&
      !foundation::NSLocationInRange(t, symbolsInNumberRange()) &&
      !foundation::NSLocationInRange(t, wideKeyRange())) {
    return;
  }
  int32_t style = foundation::NSLocationInRange(t, wideKeyRange()) ? 3 : 1;
  for (const int64_t first :
       {kSymbolRow1First, kNumberRow1First, kSymbolRow2First, kNumberRow2First}) {
    // In the row 255 to 264, tag 255 gets style 2, 264 gets 0 and the others keep 1. Wide keys
    // match neither test and keep 3.
    if (tag == first) style = 2;                         // at a row's left end
    if (tag == first + kSymbolRowLength - 1) style = 0;  // at its right end
  }
  showPreview(GetStringUsingIndex(static_cast<int32_t>(tag)), style, rect);
}

void SKeyboardSymbolsView::keyPressed(UIButton* sender) {
  if (sender->tag() != kKeySymbolMode) {
    sendToContainer(sender->tag());
    return;
  }
  setAccessibilityElements(std::nullopt);
  isInnerNumberMode_ = !isInnerNumberMode_;
  // Leaves no tag of the old page to be hit before the next pass fills the map.
  setTagToRect(std::make_shared<InnerMultimap>());
  setNeedsDisplay();
  ShowMode(sender);
}

// Decides between tags that share one place. In number mode {62, 255} gives 255, in symbol mode
// 62; if no tag fits the mode, the last one wins. The list must not be empty.
int64_t SKeyboardSymbolsView::chooseKey(const std::vector<int64_t>& keys) const {
  if (keys.size() == 1) return keys.front();
  for (const int64_t key : keys) {
    if ((key >= kTagMagicNumber) == isInnerNumberMode_) return key;
  }
  return keys.back();
}

std::u16string SKeyboardSymbolsView::keyTitle(int64_t tag) {
  return GetStringUsingIndex(static_cast<int32_t>(tag));
}

}  // namespace tastra
