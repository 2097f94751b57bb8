/*
 * Forwards the text conversions of this namespace unchanged to the codepage library, so both give
 * the same bytes and the same substitutions.
 */
#include "platform/com/codepage.h"

#include "platform/codepage/codepage.h"

namespace com {

std::string ToAnsi(std::u16string_view text) { return codepage::ToAnsi(text); }
std::u16string FromAnsi(std::string_view bytes) { return codepage::FromAnsi(bytes); }
std::string ToUtf8(std::u16string_view text) { return codepage::ToUtf8(text); }
std::u16string FromUtf8(std::string_view bytes) { return codepage::FromUtf8(bytes); }

}  // namespace com
