/*
 * Works out the digit pads' grid from the phone model and the main screen, and sets the digit and
 * its letters inside a key. A layout is computed once, when constructed, and Cell reads from it.
 * SetTitleBand and AddCaption take the width from the key's frame, so the frame must be set before
 * them.
 */
#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"

#include <cmath>
#include <memory>

#include "SKeyboard/Common/utility.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"

namespace tastra {

// 0 and 1 have no entry, so a lookup for them finds nothing.
std::map<int64_t, std::u16string> DigitCaptions() {
  return {{2, u"ABC"}, {3, u"DEF"},  {4, u"GHI"}, {5, u"JKL"},
          {6, u"MNO"}, {7, u"PQRS"}, {8, u"TUV"}, {9, u"WXYZ"}};
}

DigitPadLayout::DigitPadLayout(bool wholePoints) {
  const bool plus = Utility::isIphone6Plus();
  strip = plus ? 45 : 36;
  const uikit::CGFloat keyboard = plus ? 271 : 252;
  // On a Plus phone (271 - 45) / 4 is 56.5, cut to 56 for whole points; elsewhere (252 - 36) / 4
  // is 54 either way.
  rowHeight = wholePoints ? std::floor((keyboard - strip) / 4) : (keyboard - strip) * 0.25;
  scale = uikit::UIScreen::mainScreen().bounds().size.width / 320;
  outer = 105 * scale;
  middle = 111 * scale;
}

uikit::CGRect DigitPadLayout::Cell(int64_t slot, uikit::CGFloat top) const {
  // The division is done on integers, before the cast: slot 5 gives row 1 and remainder 2, the
  // middle column.
  const uikit::CGFloat y = top + static_cast<uikit::CGFloat>((slot - 1) / 3) * rowHeight;
  switch (slot % 3) {
    case 1:
      return uikit::CGRectMake(0, y, outer, rowHeight);
    case 2:
      return uikit::CGRectMake(outer, y, middle, rowHeight);
    // Remainder 0: slots 3, 6 and 9.
    default:
      return uikit::CGRectMake(outer + middle, y, outer, rowHeight);
  }
}

void SetTitleBand(uikit::UIButton* key, uikit::CGFloat rowHeight) {
  key->titleLabel()->setFrame(
      uikit::CGRectMake(0, (rowHeight - 30) / 2, key->frame().size.width, 30));
}

void AddCaption(uikit::UIButton* key, uikit::CGFloat rowHeight,
                const std::optional<std::u16string>& text) {
  auto caption = std::make_shared<uikit::UILabel>(uikit::CGRectZero);
  caption->setBackgroundColor(uikit::UIColor::clearColor());
  caption->setTextAlignment(uikit::NSTextAlignment::kCenter);
  caption->setText(text);
  caption->setTextColor(uikit::UIColor::colorWithRed(217 / 255.0, 229 / 255.0, 221 / 255.0, 1));
  caption->setFont(uikit::UIFont::boldSystemFontOfSize(12));
  // Starts 2 points above the lower edge of the digit's band: in a row 54 high the band ends at 42
  // and the caption runs from 40 to 52.
  caption->setFrame(uikit::CGRectMake(0, (rowHeight + 30) / 2 - 2, key->frame().size.width,
                                      (rowHeight - 30) / 2));
  key->addSubview(caption);
}

}  // namespace tastra
