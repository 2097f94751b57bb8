/*
 * Answers each device question afresh from the main screen, so new bounds or a new scale show on
 * the next call.
 */
#include "SKeyboard/Common/utility.h"

#include <cfloat>
#include <cmath>

#include "platform/uikit/screen.h"

namespace tastra {

namespace {

// Doubles near 480 lie about 5.7e-14 apart, far more than DBL_EPSILON, so for these sizes this
// amounts to exact equality.
bool Same(double a, double b) { return std::fabs(a - b) < DBL_EPSILON; }

const uikit::UIScreen& Screen() { return uikit::UIScreen::mainScreen(); }

}  // namespace

bool Utility::isDeviceRetina() { return Screen().reportsScale() && Screen().scale() > 1.0; }

bool Utility::isDeviceRetina3X() { return Screen().reportsScale() && Screen().scale() >= 3.0; }

bool Utility::isIphone4() { return Same(Screen().bounds().size.height, 480); }

bool Utility::isIphone5() { return Same(Screen().bounds().size.height, 568); }

bool Utility::isIphone6() { return Same(Screen().bounds().size.width, 375); }

bool Utility::isIphone6Plus() { return Same(Screen().bounds().size.width, 414); }

}  // namespace tastra
