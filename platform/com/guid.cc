/*
 * Turns a GUID into its 38-character braced text and back. Parsing moves one position through the
 * text: the two helpers advance it only on success, and the first mismatch ends the parse. The
 * fields are gathered in a local GUID, so the caller's is written only when the whole text fits.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace com {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at *pos into *value.
bool ReadHex(std::string_view text, size_t* pos, int digits, uint64_t* value) {
  if (*pos + digits > text.size()) return false;
  uint64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexDigit(text[*pos + i]);
    if (d < 0) return false;
    // For "3D" v goes 3, then 3 * 16 + 13 = 61; the callers ask for eight digits at most, so v
    // cannot overflow.
    v = v * 16 + static_cast<uint64_t>(d);
  }
  *pos += digits;
  *value = v;
  return true;
}

bool Expect(std::string_view text, size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

std::string GuidToString(const GUID& g) {
  // 38 characters and the terminating zero.
  char text[39];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool GuidFromString(std::string_view text, GUID* guid) {
  if (text.size() != 38) return false;
  GUID g{};
  size_t pos = 0;
  uint64_t v = 0;
  if (!Expect(text, &pos, '{') || !ReadHex(text, &pos, 8, &v)) return false;
  g.Data1 = static_cast<uint32_t>(v);
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The fourth group is the first two bytes of Data4, the last group the other six.
    if (i == 2 && !Expect(text, &pos, '-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  if (!Expect(text, &pos, '}')) return false;
  *guid = g;
  return true;
}

}  // namespace com
