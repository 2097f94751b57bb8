// Checks of what the merchant types into the dialogs.
#ifndef TOOLS_ORDER_DOWNLOAD_INPUT_CHECKS_H_
#define TOOLS_ORDER_DOWNLOAD_INPUT_CHECKS_H_

#include <string_view>

namespace halvet {

// True when every character is '0' to '9'; also for the empty text.
bool IsAllDigits(std::string_view text);

// True for a date YYYYMMDD of the years 1970 to 2038 that the calendar has.
bool IsValidDate(std::string_view text);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_INPUT_CHECKS_H_
