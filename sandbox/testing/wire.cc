/*
 * Percent-encodes the listed special characters of a position, so a space becomes %20.
 */
#include "sandbox/testing/wire.h"

#include <cstdio>

namespace sandbox {

std::string EscapePosition(const std::string& position) {
  static const std::string kEscaped = " ^&`{}|][\"<>\\%=:/";
  std::string out;
  for (char c : position) {
    if (kEscaped.find(c) != std::string::npos) {
      // Room for %, two digits and the closing null.
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace sandbox
