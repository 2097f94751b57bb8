// Base64 in the library's three alphabets: the standard one, the url-safe one
// of the encrypted password ("*", "-", padding "_"), and the one of
// WebBase64Encode, the same url-safe alphabet written into a caller's buffer.
//
// WebBase64Encode has C linkage and a C form, so that a C caller can include
// this header too; the class is for C++ callers.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_BASE64_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_BASE64_H_

#ifdef __cplusplus
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace tastra {

class Base64 {
 public:
  // The Base64 text of `length` bytes; empty for no bytes or a count below 1.
  static std::u16string encode(const uint8_t* bytes, int64_t length, bool urlsafe);
  static std::u16string encode(const uint8_t* bytes, int64_t length);
  static std::u16string encode(const foundation::Data& data);
  static std::u16string encode(const foundation::Data& data, bool urlsafe);

  // Decodes the standard alphabet: trailing "=" and "_" are padding, every
  // other character outside the alphabet counts as "A". Absent for no
  // characters, or a count that is negative or not a multiple of 4.
  static std::optional<foundation::Data> decode(const char* characters, int64_t length);
  // The text's UTF-8 bytes, as many as it has characters; absent when the
  // text has no UTF-8 form.
  static std::optional<foundation::Data> decode(const std::u16string& text);
};

}  // namespace tastra

extern "C" {
#endif  // __cplusplus

// Writes the url-safe Base64 text of `length` bytes into `output`, which
// holds `outputSize` characters, and a terminating NUL when there is room
// to spare. Returns the number of characters written, or 0 when there is no
// input or the text does not fit.
int WebBase64Encode(const unsigned char* input, int length, char* output, int outputSize);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_BASE64_H_
