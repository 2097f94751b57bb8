/*
 * Lays out, draws and handles a pad of letter keys with shift, delete, space and a key on either
 * side of space. A draw pass throws away the buttons and the rectangle map and builds them again
 * row by row: letters are drawn and recorded in the map, control keys become button subviews. A
 * touch on a letter is resolved through the map to a key code, which keyDown previews and
 * layerKeyPressed delivers. Drawing, lookup and previews share the shift flag, so keyPressed and
 * unShift ask for a new pass when they set it.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/letter_pad.h"

#include <string>
#include <tuple>

#include "SKeyboard/SecreteKeyboard/drawn_pad_layout.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

namespace {

constexpr char16_t kShiftGround[] = u"key_fat_bg_blue";
constexpr char16_t kShiftIcon[] = u"key_icon_shift_normal";

ControlKeyLook ShiftLook() {
  return {kKeyShift,
          std::nullopt,
          u"Shift",
          {{uikit::UIControlStateNormal, kShiftGround},
           {uikit::UIControlStateHighlighted, kShiftGround},
           {uikit::UIControlStateSelected, kShiftGround}},
          {{uikit::UIControlStateNormal, kShiftIcon},
           {uikit::UIControlStateHighlighted, u"key_icon_shift_highlighted"},
           {uikit::UIControlStateSelected, u"key_icon_shift_highlighted"}},
          {},
          std::nullopt};
}

ControlKeyLook SpaceLook() {
  return {kKeySpace,
          kSpaceTitle,
          std::nullopt,
          {{uikit::UIControlStateNormal, u"key_space_normal"},
           {uikit::UIControlStateHighlighted, u"key_space_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::blackColor()},
           {uikit::UIControlStateSelected, UIColor::blackColor()}},
          UIFont::systemFontOfSize(18)};
}

// The letters of a row, left to right.
const char16_t* Letters(int64_t row) {
  switch (row) {
    case 1:
      return u"qwertyuiop";
    case 2:
      return u"asdfghjkl";
    default:
      return u"zxcvbnm";
  }
}

}  // namespace

// Sorting by top edge before left edge makes the map run in reading order, which drawnKeys passes
// on: q at (2, 12) comes before a at (18, 64).
bool RectOrder::operator()(const CGRect& a, const CGRect& b) const {
  return std::tie(a.origin.y, a.origin.x, a.size.width, a.size.height) <
         std::tie(b.origin.y, b.origin.x, b.size.width, b.size.height);
}

LetterPad::LetterPad(CGRect frame) : DrawnKeyPad(frame) {
  setBackgroundColor(UIColor::clearColor());
}

void LetterPad::drawRect(CGRect rect) {
  DrawnKeyPad::drawRect(rect);
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  // Rectangles from another screen width would not be overwritten by the new ones and would still
  // answer touches.
  rectToTag_.clear();
  for (int64_t row = hasTopStrip() ? 0 : 1; row <= 4; ++row) createRowKeys(row);
  setAccessibilityElements(std::nullopt);
}

std::shared_ptr<UIButton> LetterPad::AddKey(const ControlKeyLook& look, CGRect frame) {
  const std::shared_ptr<UIButton> key = MakeControlKey(look, frame);
  // The lock gives null unless a shared_ptr owns the pad, so the pad has to be owned that way
  // before it is drawn.
  key->addTarget(std::static_pointer_cast<LetterPad>(weak_from_this().lock()),
                 &LetterPad::keyPressed, look.events);
  addSubview(key);
  return key;
}

void LetterPad::createRowKeys(int64_t row) {
  if (row < 0 || row > 4 || (row == 0 && !hasTopStrip())) return;
  const DrawnPadLayout layout(hasTopStrip() ? TopStripHeight() : 0);
  const CGFloat w = layout.width, b = layout.side, d = layout.key, g = layout.gap;
  const CGFloat f = layout.fat, h = layout.height, y = layout.RowTop(row);
  const CGFloat inner = b + 0.5;

  if (row == 0) {
    const std::shared_ptr<UIButton> done = MakeStripDoneKey(w, layout.strip);
    done->addTarget(std::static_pointer_cast<LetterPad>(weak_from_this().lock()),
                    &LetterPad::keyPressed, uikit::UIControlEventTouchUpInside);
    addSubview(done);
    return;
  }
  if (row == 4) {
    // Space spans five letter keys and their four gaps, and the side keys share the rest: at 320
    // points 5 * 28 + 4 * 4 = 156, then (320 - 156 - 8 - 4) / 2 = 76.
    const CGFloat space = 5 * d + 4 * g, side = (w - space - 2 * g - 2 * b) / 2;
    AddKey(leftOfSpace(), CGRectMake(b, y, side, h));
    AddKey(SpaceLook(), CGRectMake(b + side + g, y, space, h));
    AddKey(rightOfSpace(), CGRectMake(b + side + g + space + g, y, side, h));
    return;
  }

  CGFloat x = b, pitch = d + g;
  if (row == 2) {
    const CGFloat inset = ByDeviceClass(20, 25, 18);  // M
    // Nine keys leave eight gaps: at 320 points with inset 18 the pitch is 28 + (320 - 36 - 252) /
    // 8 = 32.
    x = inset, pitch = d + (w - 2 * inset - 9 * d) / 8;
  } else if (row == 3) {
    shiftBtn_ = AddKey(ShiftLook(), CGRectMake(inner, y, f, h));
    // Each pass makes a new shift key, so the mode has to be put back on it.
    shiftBtn_->setSelected(isInShiftMode_);
    AddKey(DeleteKeyLook(UIColor::whiteColor(), UIFont::boldSystemFontOfSize(20)),
           CGRectMake(w - inner - f, y, f, h));
    // Centres the seven letters between shift and delete: at 320 points 2.5 + 38 + (320 - 5 - 76 -
    // 196 - 24) / 2 = 50.
    x = inner + f + (w - 2 * inner - 2 * f - 7 * d - 6 * g) / 2;
  }
  CGContext* context = uikit::UIGraphicsGetCurrentContext();
  const std::u16string letters = Letters(row);
  for (size_t i = 0; i < letters.size(); ++i) {
    const std::u16string letter = letters.substr(i, 1);
    const CGRect rect = CGRectMake(x + static_cast<CGFloat>(i) * pitch, y, d, h);
    // Shift changes only the drawn letter; the recorded code stays that of the small one, and
    // retriveTagByPoint adds the difference.
    const int64_t code =
        innerDrawLineItem(isInShiftMode_ ? foundation::UppercaseString(letter) : letter,
                          static_cast<int64_t>(i), context, rect);
    rectToTag_[rect] = static_cast<int32_t>(code);
  }
}

void LetterPad::keyPressed(UIButton* sender) {
  if (sender->tag() != kKeyShift) {
    sendToContainer(sender->tag());
    return;
  }
  isInShiftMode_ = !isInShiftMode_;
  setNeedsDisplay();
  sender->setSelected(isInShiftMode_);
  sender->setBackgroundImage(uikit::UIImage::imageNamed(kShiftGround), uikit::UIControlStateNormal);
  sender->setImage(uikit::UIImage::imageNamed(kShiftIcon), uikit::UIControlStateNormal);
}

void LetterPad::unShift() {
  isInShiftMode_ = false;
  setNeedsDisplay();
  // There is no shift key before the first draw pass; clearing the flag is enough then.
  if (!shiftBtn_) return;
  shiftBtn_->setBackgroundImage(uikit::UIImage::imageNamed(kShiftGround),
                                uikit::UIControlStateNormal);
  shiftBtn_->setImage(uikit::UIImage::imageNamed(kShiftIcon), uikit::UIControlStateNormal);
  shiftBtn_->setSelected(false);
}

int64_t LetterPad::retriveTagByPoint(uikit::CGPoint point, CGRect* rect) {
  for (const auto& [key, code] : rectToTag_) {
    if (!coregraphics::CGRectContainsPoint(key, point)) continue;
    *rect = key;
    const auto small = static_cast<int32_t>(code);
    // Zero means no key, and adding 26 to it would turn it into the code of q.
    if (small == 0) return 0;
    return isInShiftMode_ ? small + 26 : small;
  }
  return 0;
}

void LetterPad::keyDown(int64_t tag, CGRect rect) {
  removePreview();
  if (tag < 10 || tag > 62) return;
  // Capitals lie 26 above small letters, so q is 26 and Q is 52; p is 25 and P is 51.
  if (tag == 26 || tag == 52) {
    showPreview(isInShiftMode_ ? u"Q" : u"q", 2, rect);  // the first row's left end
  } else if (tag == 25 || tag == 51) {
    showPreview(isInShiftMode_ ? u"P" : u"p", 0, rect);  // its right end
  } else {
    showPreview(GetStringUsingIndex(static_cast<int32_t>(tag)), 1, rect);
  }
}

void LetterPad::layerKeyPressed(int64_t tag) {
  removePreview();
  if (tag >= 10 && tag <= 62) sendToContainer(tag);
}

std::vector<DrawnKeyPad::DrawnKey> LetterPad::drawnKeys() {
  std::vector<DrawnKey> keys;
  for (const auto& [rect, code] : rectToTag_) {
    // The map holds the small letters' codes, so the texts stay small while shift is on.
    keys.push_back(DrawnKey{GetStringUsingIndex(static_cast<int32_t>(code)), rect});
  }
  return keys;
}

}  // namespace tastra
