/*
 * Picks key metrics from the device class and turns them, with the screen's width, into row and
 * key positions.
 */
#include "SKeyboard/SecreteKeyboard/drawn_pad_layout.h"

#include "SKeyboard/Common/utility.h"
#include "platform/uikit/screen.h"

namespace tastra {

CGFloat ByDeviceClass(CGFloat iphone6, CGFloat iphone6Plus, CGFloat other) {
  if (Utility::isIphone6()) return iphone6;
  if (Utility::isIphone6Plus()) return iphone6Plus;
  return other;
}

CGFloat TopStripHeight() { return Utility::isIphone6Plus() ? 45 : 36; }

DrawnPadLayout::DrawnPadLayout(CGFloat topStrip) : strip(topStrip) {
  if (Utility::isIphone6()) {
    rowGap = 9, side = 2, top = 10, key = 34, fat = 44.5, height = 44.5;
  } else if (Utility::isIphone6Plus()) {
    rowGap = 9, side = 3, top = 7, key = 39, fat = 47.5, height = 47.5;
  } else {
    rowGap = 12, side = 2, top = 12, key = 28, fat = 38, height = 40;
  }
  width = uikit::UIScreen::mainScreen().bounds().size.width;
  // Ten keys leave nine gaps: at 375 points, (375 - 2 * 2 - 10 * 34) / 9 is about 3.44.
  gap = (width - 2 * side - 10 * key) / 9;
}

CGFloat DrawnPadLayout::RowTop(int64_t row) const {
  // Rows count from 1: with no strip on the iPhone 6 class, row 2 starts at 10 + 44.5 + 9 = 63.5.
  return strip + top + static_cast<CGFloat>(row - 1) * (height + rowGap);
}

}  // namespace tastra
