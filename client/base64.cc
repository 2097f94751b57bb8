/*
 * Turns bytes into Base64 text and back, three bytes to four characters, by packing a group into
 * one integer and shifting out 6 or 8 bits at a time. The encoder looks values up in kAlphabet and
 * the decoder goes back through Base64Value, so a change to one needs the same change in the
 * other. The encoder refuses a short buffer before writing, while the decoder stops early and
 * judges an incomplete last group after its loop.
 */
#include "base64.h"

namespace melvane {

namespace {

// The alphabet in value order, with the pad character behind it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*/=";
constexpr char kPad = kAlphabet[64];

}  // namespace

int Base64Encode(const unsigned char* data, int length, char* out, int outSize) {
  if (data == nullptr || length <= 0) return 0;
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  const int needed = (length + 2) / 3 * 4;
  if (out == nullptr || outSize < needed) return 0;
  int written = 0;
  int i = 0;
  for (; length - i >= 3; i += 3) {
    const unsigned group = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out[written++] = kAlphabet[group >> 18];
    out[written++] = kAlphabet[(group >> 12) & 63];
    out[written++] = kAlphabet[(group >> 6) & 63];
    out[written++] = kAlphabet[group & 63];
  }
  // A single "a" (0x61) gives 24 and 1 << 4 = 16, so "YQ==".
  if (length - i == 1) {
    out[written++] = kAlphabet[data[i] >> 2];
    out[written++] = kAlphabet[(data[i] & 3) << 4];
    out[written++] = kPad;
    out[written++] = kPad;
  } else if (length - i == 2) {
    out[written++] = kAlphabet[data[i] >> 2];
    out[written++] = kAlphabet[(data[i] & 3) << 4 | data[i + 1] >> 4];
    out[written++] = kAlphabet[(data[i + 1] & 15) << 2];
    out[written++] = kPad;
  }
  if (written < outSize - 1) out[written] = '\0';
  return written;
}

unsigned Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
  if (c == '*') return 62;
  if (c == '/') return 63;
  return kBase64NotInAlphabet;
}

int Base64Decode(const char* text, int length, unsigned char* out, int outSize) {
  if (text == nullptr || length <= 0 || out == nullptr) return 0;
  int written = 0;
  int counted = 0;  // alphabet characters in the current group
  unsigned bits = 0;
  int i = 0;
  // Goes on only while three bytes of room are left, so a whole group, or the shorter tail below,
  // fits.
  for (; i < length && written < outSize - 2; ++i) {
    if (text[i] == kPad) break;
    const unsigned value = Base64Value(text[i]);
    if (value > 63) continue;
    bits = bits << 6 | value;
    if (++counted == 4) {
      out[written++] = static_cast<unsigned char>(bits >> 16);
      out[written++] = static_cast<unsigned char>(bits >> 8);
      out[written++] = static_cast<unsigned char>(bits);
      bits = 0;
      counted = 0;
    }
  }
  // One character left over holds 6 bits, less than a byte, and voids the whole result.
  switch (counted) {
    case 0:
      return written;
    case 2:
      // Two characters stand for one byte and must be followed by "==".
      if (i + 1 >= length || text[i] != kPad || text[i + 1] != kPad) return 0;
      out[written++] = static_cast<unsigned char>(bits >> 4);
      return written;
    case 3:
      // Three characters hold 18 bits: two bytes and 2 spare bits, which are dropped. No "=" is
      // required here.
      out[written++] = static_cast<unsigned char>(bits >> 10);
      out[written++] = static_cast<unsigned char>(bits >> 2);
      return written;
    default:
      return 0;
  }
}

}  // namespace melvane
