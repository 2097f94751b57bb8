// The tools keep their texts as GBK bytes, as they cross the library's
// boundary and the wire; the dialogs convert them for display and back.
#ifndef TOOLS_COMMON_GBK_H_
#define TOOLS_COMMON_GBK_H_

#include <QString>
#include <string>

namespace tools {

// GBK bytes as text for display; bytes that are no GBK become U+FFFD.
QString FromGbk(const std::string& bytes);

// Text as GBK bytes; a character without a GBK form becomes "?".
std::string ToGbk(const QString& text);

}  // namespace tools

#endif  // TOOLS_COMMON_GBK_H_
