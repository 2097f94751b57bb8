// Conversions between the GBK texts of the library, the wire and the files,
// and the UTF-8 texts of the dialogs and the file system. Free of Qt, so the
// tools' logic converts without widgets.
#ifndef TOOLS_COMMON_GBK_H_
#define TOOLS_COMMON_GBK_H_

#include <string>
#include <string_view>

namespace tools {

// A byte that GBK cannot decode becomes U+FFFD, so a message always shows.
std::string GbkToUtf8(std::string_view gbk);

// A character GBK cannot hold becomes "?", as in every conversion to the
// code page (platform/codepage).
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace tools

#endif  // TOOLS_COMMON_GBK_H_
