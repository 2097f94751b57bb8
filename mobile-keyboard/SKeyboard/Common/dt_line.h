// A marker text for the host app's logs.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_DT_LINE_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_DT_LINE_H_

#include <string>

namespace tastra {

// "NSString *DTLine() [Line 14]": a fixed signature and line, the marker
// host apps' logs carry.
std::u16string DTLine();

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_DT_LINE_H_
