// The grid the letter and symbol pads lay their drawn keys and buttons out
// on, in points by device class: the iPhone 6 class (375 points wide), the
// iPhone 6 Plus class (414) and any other.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_PAD_LAYOUT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_PAD_LAYOUT_H_

#include <cstdint>

#include "platform/uikit/geometry.h"

namespace tastra {

using uikit::CGFloat;

// The value for the device class of the main screen.
CGFloat ByDeviceClass(CGFloat iphone6, CGFloat iphone6Plus, CGFloat other);

// The height of the keyboard's top strip.
CGFloat TopStripHeight();

struct DrawnPadLayout {
  // For a pad whose rows begin `topStrip` points down: the top strip's height
  // on a pad that covers the strip, 0 on one placed below it.
  explicit DrawnPadLayout(CGFloat topStrip);
  // The top edge of a row, 1 to 4.
  CGFloat RowTop(int64_t row) const;

  CGFloat rowGap, side, top, key, fat, height;  // A, B, C, D, F, G
  CGFloat strip;                                // T
  CGFloat width;                                // W, the screen's
  CGFloat gap;                                  // g, between the keys of a full row
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_PAD_LAYOUT_H_
