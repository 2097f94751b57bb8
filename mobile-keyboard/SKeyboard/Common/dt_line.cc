#include "SKeyboard/Common/dt_line.h"

#include <cstdio>

#include "platform/foundation/string16.h"

namespace tastra {

std::u16string DTLine() {
  // A fixed text, not this file's own name and line: host apps' logs carry it.
  static constexpr char kSignature[] = "NSString *DTLine()";
  static constexpr int kLine = 14;
  char text[64];
  std::snprintf(text, sizeof text, "%s [Line %d]", kSignature, kLine);
  return foundation::Literal(text);
}

}  // namespace tastra
