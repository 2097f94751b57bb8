// Ranges of positions or integers, and the value that stands for "not
// found" among positions.
#ifndef PLATFORM_FOUNDATION_RANGE_H_
#define PLATFORM_FOUNDATION_RANGE_H_

#include <cstdint>
#include <limits>

namespace foundation {

// The integers t with location <= t < location + length.
struct NSRange {
  uint64_t location = 0;
  uint64_t length = 0;
};

constexpr NSRange NSMakeRange(uint64_t location, uint64_t length) {
  return NSRange{location, length};
}

// Whether the range holds `location` (never for an empty range).
constexpr bool NSLocationInRange(uint64_t location, NSRange range) {
  return location >= range.location && location - range.location < range.length;
}

constexpr bool operator==(const NSRange& a, const NSRange& b) {
  return a.location == b.location && a.length == b.length;
}
constexpr bool operator!=(const NSRange& a, const NSRange& b) { return !(a == b); }

// A position that is not in a list.
inline constexpr int64_t NSNotFound = std::numeric_limits<int64_t>::max();

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_RANGE_H_
