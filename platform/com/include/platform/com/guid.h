// Globally unique identifiers of classes, interfaces and type libraries, and
// their text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#ifndef PLATFORM_COM_GUID_H_
#define PLATFORM_COM_GUID_H_

#include <cstdint>
#include <string>
#include <string_view>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;

constexpr bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
constexpr bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;

namespace com {

// The text form in braces, hexadecimal digits in upper case.
std::string GuidToString(const GUID& guid);

// Reads the text form in braces, digits in either case; false for anything else.
bool GuidFromString(std::string_view text, GUID* guid);

}  // namespace com

#endif  // PLATFORM_COM_GUID_H_
