// Conversions between the UTF-16 texts of the interfaces and the byte texts
// around them: the system's ANSI code page, which is GBK (code page 936), and
// UTF-8, in which the registration store keeps its names. The runtime's
// entry points to the code page layer, which converts on the calling
// thread's own converters. Components convert through these rather than
// link the layer themselves: its per-thread converters would hold a
// component loaded until every thread that converted in it had ended.
#ifndef PLATFORM_COM_CODEPAGE_H_
#define PLATFORM_COM_CODEPAGE_H_

#include <string>
#include <string_view>

namespace com {

// GBK bytes of a text; a character GBK lacks, or an unpaired surrogate,
// becomes "?". Throws std::bad_alloc when memory runs out.
std::string ToAnsi(std::u16string_view text);
// The text of GBK bytes as code page 936 reads them (0x80 is the euro sign,
// the user-defined areas and 0xFF read as the private use area); a byte
// sequence that is not GBK becomes U+FFFD.
// Throws std::bad_alloc when memory runs out.
std::u16string FromAnsi(std::string_view bytes);

// The same for UTF-8 (substitutes as above).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);

}  // namespace com

#endif  // PLATFORM_COM_CODEPAGE_H_
