// The device's main screen: its size in points and, when the device reports
// one, its scale. The host app sets what its device has.
#ifndef PLATFORM_UIKIT_SCREEN_H_
#define PLATFORM_UIKIT_SCREEN_H_

#include <optional>

namespace uikit {

struct Screen {
  double width = 0;
  double height = 0;
  std::optional<double> scale;  // absent on a device that reports none
};

// The main screen, readable and settable.
Screen& MainScreen();

}  // namespace uikit

#endif  // PLATFORM_UIKIT_SCREEN_H_
