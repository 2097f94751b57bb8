// Conversions of the system's ANSI code page, GBK as code page 936 has it
// (0x80 is the euro sign; the user-defined areas map to the private use
// area), to and from the UTF-16 texts of the component runtime and the UTF-8
// texts of the dialogs and the file system, and between UTF-16 and UTF-8.
// Each conversion may run on any thread at once.
#ifndef PLATFORM_CODEPAGE_CODEPAGE_H_
#define PLATFORM_CODEPAGE_CODEPAGE_H_

#include <string>
#include <string_view>

namespace codepage {

// GBK bytes of a text; a character GBK lacks, or an unpaired surrogate,
// becomes "?".
std::string ToAnsi(std::u16string_view text);
// The text of GBK bytes; a byte sequence that is not GBK, a double-byte
// character cut at the end among them, becomes U+FFFD.
std::u16string FromAnsi(std::string_view bytes);

// UTF-8 of a text; an unpaired surrogate becomes "?".
std::string ToUtf8(std::u16string_view text);
// The text of UTF-8 bytes; an ill-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

// GBK bytes as UTF-8 and back, substituting as FromAnsi and ToAnsi do (an
// ill-formed UTF-8 sequence becomes "?" too).
std::string AnsiToUtf8(std::string_view gbk);
std::string Utf8ToAnsi(std::string_view utf8);

// Each throws std::bad_alloc when memory runs out, and std::runtime_error
// when the converters cannot be opened.

}  // namespace codepage

#endif  // PLATFORM_CODEPAGE_CODEPAGE_H_
