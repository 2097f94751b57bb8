#include "mobile-keyboard/SKeyboard/Common/utility.h"

#include <cfloat>
#include <cmath>

#include "platform/uikit/screen.h"

namespace tastra {

namespace {

bool Same(double a, double b) { return std::fabs(a - b) < DBL_EPSILON; }

}  // namespace

bool Utility::isDeviceRetina() {
  const auto& scale = uikit::MainScreen().scale;
  return scale && *scale > 1.0;
}

bool Utility::isDeviceRetina3X() {
  const auto& scale = uikit::MainScreen().scale;
  return scale && *scale >= 3.0;
}

bool Utility::isIphone4() { return Same(uikit::MainScreen().height, 480); }

bool Utility::isIphone5() { return Same(uikit::MainScreen().height, 568); }

bool Utility::isIphone6() { return Same(uikit::MainScreen().width, 375); }

bool Utility::isIphone6Plus() { return Same(uikit::MainScreen().width, 414); }

}  // namespace tastra
