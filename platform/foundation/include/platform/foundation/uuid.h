// Random identifiers (UUIDs).
#ifndef PLATFORM_FOUNDATION_UUID_H_
#define PLATFORM_FOUNDATION_UUID_H_

#include <string>

namespace foundation {

// A new random (version 4) UUID: 32 uppercase hexadecimal digits in groups of
// 8, 4, 4, 4 and 12, joined by "-".
std::u16string UUIDString();

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_UUID_H_
