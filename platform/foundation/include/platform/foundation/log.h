// The device log. The message is data, never a format: whatever it holds is
// written as it is, on one line of standard error after the time and the
// process's name and id. Control characters are written as escapes (\n, \r,
// \t, \xHH), so one call is one line and a message cannot pass itself off as
// further entries.
#ifndef PLATFORM_FOUNDATION_LOG_H_
#define PLATFORM_FOUNDATION_LOG_H_

#include <string_view>

namespace foundation {

// Writes one entry. An unpaired surrogate is written as U+FFFD.
void Log(std::u16string_view message);

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_LOG_H_
