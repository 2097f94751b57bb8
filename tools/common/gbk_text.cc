#include "tools/common/gbk_text.h"

#include <string_view>

#include "platform/codepage/codepage.h"

namespace tools {

// QString holds UTF-16, so the texts go to and from GBK with no UTF-8 copy.
QString FromGbk(const std::string& gbk) {
  const std::u16string text = codepage::FromAnsi(gbk);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string ToGbk(const QString& text) {
  return codepage::ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                              static_cast<size_t>(text.size())));
}

}  // namespace tools
