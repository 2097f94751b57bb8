/*
 * Converts between GBK and UTF-8 by handing each text to the codepage functions.
 */
#include "tools/common/gbk.h"

#include "platform/codepage/codepage.h"

namespace tools {

std::string GbkToUtf8(std::string_view gbk) { return codepage::AnsiToUtf8(gbk); }

std::string Utf8ToGbk(std::string_view utf8) { return codepage::Utf8ToAnsi(utf8); }

}  // namespace tools
