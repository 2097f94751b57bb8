// The device's main screen: its bounds in points and, when the device
// reports one, its scale (device pixels per point). The host app sets what
// its device has.
#ifndef PLATFORM_UIKIT_SCREEN_H_
#define PLATFORM_UIKIT_SCREEN_H_

#include <optional>

#include "platform/uikit/geometry.h"

namespace uikit {

class UIScreen {
 public:
  static UIScreen& mainScreen();

  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect bounds) { bounds_ = bounds; }

  // Pixels per point; 1 on a device that reports no scale.
  CGFloat scale() const { return scale_.value_or(1.0); }
  // Whether the device reports a scale (older devices did not).
  bool reportsScale() const { return scale_.has_value(); }
  void setScale(std::optional<CGFloat> scale) { scale_ = scale; }

 private:
  CGRect bounds_;
  std::optional<CGFloat> scale_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_SCREEN_H_
