#include "tools/common/gbk_text.h"

#include "tools/common/gbk.h"

namespace tools {

QString FromGbk(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return Utf8ToGbk(text.toStdString()); }

}  // namespace tools
