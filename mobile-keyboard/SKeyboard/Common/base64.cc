/*
 * Turns bytes into base64 text and back, in the standard alphabet padded with "=" or in a second
 * one that has "*", "-" and "_" for "+", "/" and "=". The byte-buffer encode does the work for the
 * other encode overloads, and the UTF-16 decode converts its text before calling the counted one.
 * WebBase64Encode stands apart: it writes the second alphabet into a caller's fixed buffer and
 * returns the number of characters, or 0. Nothing here keeps state between calls.
 */
#include "mobile-keyboard/SKeyboard/Common/base64.h"

#include <array>

#include "platform/foundation/string16.h"

namespace tastra {

namespace {

constexpr char kEncodingTable[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlsafeEncodingTable[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-";
// The 65th character is the pad: the six-bit masks stop at 63, so lookups never reach it.
constexpr char kBASE64TAB[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-_";

// Standard alphabet only; NUL decodes as 64 and every other character as 0.
constexpr std::array<int8_t, 128> MakeDecodingTable() {
  std::array<int8_t, 128> table{};
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kEncodingTable[i])] = static_cast<int8_t>(i);
  table[0] = 64;
  return table;
}
constexpr std::array<int8_t, 128> kDecodingTable = MakeDecodingTable();

int DecodedValue(char c) {
  // Where char is signed, a byte above 127 would be a negative index without this cast.
  const auto u = static_cast<unsigned char>(c);
  return u < 128 ? kDecodingTable[u] : 0;
}

}  // namespace

std::u16string Base64::encode(const uint8_t* bytes, int64_t length, bool urlsafe) {
  if (bytes == nullptr || length <= 0) return std::u16string();
  const char* table = urlsafe ? kUrlsafeEncodingTable : kEncodingTable;
  const char16_t pad = urlsafe ? u'_' : u'=';
  std::u16string text;
  text.reserve(static_cast<size_t>((length + 2) / 3 * 4));
  for (int64_t i = 0; i < length; i += 3) {
    // Missing bytes stay zero: "ab" gives 0x616200, whose sextets 24, 22 and 8 are "YWI", and the
    // fourth becomes the pad.
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < length) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < length) v |= bytes[i + 2];
    text.push_back(static_cast<char16_t>(table[(v >> 18) & 63]));
    text.push_back(static_cast<char16_t>(table[(v >> 12) & 63]));
    text.push_back(i + 1 < length ? static_cast<char16_t>(table[(v >> 6) & 63]) : pad);
    text.push_back(i + 2 < length ? static_cast<char16_t>(table[v & 63]) : pad);
  }
  return text;
}

std::u16string Base64::encode(const uint8_t* bytes, int64_t length) {
  return encode(bytes, length, false);
}

std::u16string Base64::encode(const foundation::Data& data) { return encode(data, false); }

std::u16string Base64::encode(const foundation::Data& data, bool urlsafe) {
  return encode(data.data(), static_cast<int64_t>(data.size()), urlsafe);
}

std::optional<foundation::Data> Base64::decode(const char* characters, int64_t length) {
  if (characters == nullptr || length < 0 || length % 4 != 0) return std::nullopt;
  // Both pads are stripped, in any mix and number, so "====" leaves m = 0 and decodes to empty
  // data, not to nullopt.
  int64_t m = length;
  while (m > 0 && (characters[m - 1] == '=' || characters[m - 1] == '_')) --m;
  foundation::Data out(static_cast<size_t>(3 * m / 4));
  size_t o = 0;
  for (int64_t i = 0; i < m; i += 4) {
    const int a = DecodedValue(characters[i]);
    const int b = DecodedValue(characters[i + 1]);
    const int c = DecodedValue(i + 2 < m ? characters[i + 2] : 'A');
    const int d = DecodedValue(i + 3 < m ? characters[i + 3] : 'A');
    // For "YWI=", a to d are 24, 22, 8 and 0, giving 97, 98 and 0; the output size is 3 * 3 / 4 =
    // 2, so the last byte is dropped below.
    const int group[3] = {(a * 4 + b / 16) & 255, (b * 16 + c / 4) & 255, (c * 64 + d) & 255};
    for (const int byte : group) {
      if (o < out.size()) out[o++] = static_cast<uint8_t>(byte);
    }
  }
  return out;
}

std::optional<foundation::Data> Base64::decode(const std::u16string& text) {
  const std::optional<std::string> bytes = foundation::Utf8(text);
  if (!bytes) return std::nullopt;
  return decode(bytes->c_str(), static_cast<int64_t>(text.size()));
}

}  // namespace tastra

extern "C" int WebBase64Encode(const unsigned char* input, int length, char* output,
                               int outputSize) {
  if (input == nullptr || length == 0 || output == nullptr) return 0;
  using tastra::kBASE64TAB;
  int i = 0;
  int o = 0;
  // Whole groups are written while four bytes of room remain. They stay in output even if the tail
  // then fails and the result is 0.
  if (length >= 3 && outputSize >= 4) {
    while (i <= length - 3 && o <= outputSize - 4) {
      const unsigned v = static_cast<unsigned>(input[i]) << 16 |
                         static_cast<unsigned>(input[i + 1]) << 8 | input[i + 2];
      output[o] = kBASE64TAB[(v >> 18) & 63];
      output[o + 1] = kBASE64TAB[(v >> 12) & 63];
      output[o + 2] = kBASE64TAB[(v >> 6) & 63];
      output[o + 3] = kBASE64TAB[v & 63];
      i += 3;
      o += 4;
    }
  }
  const int remaining = length - i;
  if (remaining == 0) {
    if (o < outputSize - 1) output[o] = '\0';
    return o;
  }
  // Three or more left means that the room ran out; a negative length also ends here.
  if (remaining != 1 && remaining != 2) return 0;
  if (static_cast<int64_t>(o) + 4 > outputSize) return 0;
  const unsigned b0 = input[i];
  output[o] = kBASE64TAB[b0 >> 2];
  if (remaining == 1) {
    output[o + 1] = kBASE64TAB[(b0 << 4) & 48];
    output[o + 2] = '_';
  } else {
    const unsigned b1 = input[i + 1];
    output[o + 1] = kBASE64TAB[((b0 * 256 + b1) >> 4) & 63];
    output[o + 2] = kBASE64TAB[(b1 << 2) & 60];
  }
  output[o + 3] = '_';
  // The NUL needs two spare bytes, not one, so callers must rely on the returned count.
  if (static_cast<int64_t>(o) + 4 < static_cast<int64_t>(outputSize) - 1) output[o + 4] = '\0';
  return o + 4;
}
