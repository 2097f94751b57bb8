// Byte data: a vector of bytes.
#ifndef PLATFORM_FOUNDATION_DATA_H_
#define PLATFORM_FOUNDATION_DATA_H_

#include <cstdint>
#include <vector>

namespace foundation {

using Data = std::vector<uint8_t>;

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_DATA_H_
