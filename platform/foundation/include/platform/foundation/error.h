// An error object: a domain, a code and the text a user may be shown.
#ifndef PLATFORM_FOUNDATION_ERROR_H_
#define PLATFORM_FOUNDATION_ERROR_H_

#include <cstdint>
#include <string>

namespace foundation {

struct Error {
  std::u16string domain;
  int64_t code = 0;
  std::u16string localizedDescription;
};

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_ERROR_H_
