/*
 * Builds the repeated text in one buffer.
 */
#include "SKeyboard/Logic/string_repeat.h"

#include <stdexcept>

namespace tastra {
namespace Repeat {

std::u16string repeatTimes(const std::u16string& self, uint64_t count) {
  if (self.empty() || count == 0) return std::u16string();
  // Dividing keeps this check itself from overflowing; the empty text returned above, so the
  // divisor is not zero.
  if (count > std::u16string().max_size() / self.size()) {
    throw std::length_error("repeatTimes: result too long");
  }
  std::u16string out;
  out.reserve(self.size() * count);
  for (uint64_t i = 0; i < count; ++i) out += self;
  return out;
}

}  // namespace Repeat
}  // namespace tastra
