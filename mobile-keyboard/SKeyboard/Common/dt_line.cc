#include "SKeyboard/Common/dt_line.h"

#include <cstdio>

#include "platform/foundation/string16.h"

namespace tastra {

std::u16string DTLine() {
  // The text is the original function's own, which host apps' logs carry.
  static constexpr char kSignature[] = "NSString *DTLine()";
  static constexpr int kLine = 14;
  char text[64];
  std::snprintf(text, sizeof text, "%s [Line %d]", kSignature, kLine);
  return foundation::Literal(text);
}

}  // namespace tastra
