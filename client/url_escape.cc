#include "url_escape.h"

#include <cstring>

namespace melvane {

namespace {

// Only these: the server unescapes exactly this set, so "+", "?" and the
// like must travel as they are.
constexpr char kEscaped[] = " ^&`{}|][\"<>\\%=:/";

bool NeedsEscape(char c) { return c != '\0' && std::strchr(kEscaped, c) != nullptr; }

}  // namespace

std::string UrlEscape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (NeedsEscape(c)) {
      const unsigned char u = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[u >> 4];
      escaped += kHex[u & 0x0f];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace melvane
