// Colours by their red, green, blue and alpha components, 0 to 1.
#ifndef PLATFORM_UIKIT_COLOR_H_
#define PLATFORM_UIKIT_COLOR_H_

#include "platform/coregraphics/context.h"
#include "platform/uikit/geometry.h"

namespace uikit {

// A colour value made only through the named factories, since the constructor from a CGColor is
// private. There is no default constructor, so a map holding UIColor values cannot use operator[]
// and needs find, emplace or the like.
class UIColor {
 public:
  // Components are passed on as given, with no clamping to the range here.
  static constexpr UIColor colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return UIColor(coregraphics::CGColor{red, green, blue, alpha});
  }
  // Transparent black: the colour components are zero as well as alpha.
  static constexpr UIColor clearColor() { return colorWithRed(0, 0, 0, 0); }
  static constexpr UIColor whiteColor() { return colorWithRed(1, 1, 1, 1); }
  static constexpr UIColor blackColor() { return colorWithRed(0, 0, 0, 1); }

  constexpr coregraphics::CGColor CGColor() const { return color_; }

  friend constexpr bool operator==(const UIColor& a, const UIColor& b) {
    return a.color_ == b.color_;
  }
  friend constexpr bool operator!=(const UIColor& a, const UIColor& b) { return !(a == b); }

 private:
  explicit constexpr UIColor(coregraphics::CGColor color) : color_(color) {}
  coregraphics::CGColor color_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_COLOR_H_
