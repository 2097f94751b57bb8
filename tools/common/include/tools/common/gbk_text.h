// GBK bytes as the dialogs' text and back, for tools whose logic speaks GBK.
#ifndef TOOLS_COMMON_GBK_TEXT_H_
#define TOOLS_COMMON_GBK_TEXT_H_

#include <QString>
#include <string>

namespace tools {

// GBK bytes as text for display; bytes that are no GBK become U+FFFD.
QString FromGbk(const std::string& gbk);

// Text as GBK bytes; a character without a GBK form becomes "?".
std::string ToGbk(const QString& text);

}  // namespace tools

#endif  // TOOLS_COMMON_GBK_TEXT_H_
