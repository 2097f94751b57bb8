// Repetition of a text.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_REPEAT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_REPEAT_H_

#include <cstdint>
#include <string>

namespace tastra {
namespace Repeat {

// The text `count` times, one copy after the other; empty for a count of 0
// or an empty text. Throws std::length_error when the result could not be
// held.
std::u16string repeatTimes(const std::u16string& self, uint64_t count);

}  // namespace Repeat
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_REPEAT_H_
