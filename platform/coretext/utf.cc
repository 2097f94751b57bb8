/*
 * Turns UTF-16 text into UTF-8 and can record where each unit's bytes begin, so that ranges
 * counted in units can be restated in bytes.
 */
#include "utf.h"

#include <cstdint>

namespace coretext {

namespace {

void Append(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsLead(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrail(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string ToUtf8(std::u16string_view text, std::vector<size_t>* offsets) {
  std::string out;
  // A single unit gives at most three bytes and a pair four, so the string does not grow beyond
  // this room.
  out.reserve(text.size() * 3);
  if (offsets) offsets->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (offsets) offsets->push_back(out.size());
    const char16_t u = text[i];
    if (IsLead(u) && i + 1 < text.size() && IsTrail(text[i + 1])) {
      if (offsets) offsets->push_back(out.size());  // the pair's second unit
      // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four
      // bytes.
      Append(&out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsLead(u) || IsTrail(u)) {
      Append(&out, 0xFFFD);
    } else {
      Append(&out, u);
    }
  }
  // With this end entry, units [a, b) are the bytes [offsets[a], offsets[b]), also when b is the
  // text's end.
  if (offsets) offsets->push_back(out.size());
  return out;
}

}  // namespace coretext
