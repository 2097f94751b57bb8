// Operations on UTF-16 texts, on ICU. Texts are std::u16string; an absent
// text is an empty std::optional.
#ifndef PLATFORM_FOUNDATION_STRING16_H_
#define PLATFORM_FOUNDATION_STRING16_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The UTF-8 form of a text; absent when it holds an unpaired surrogate.
std::optional<std::string> Utf8(std::u16string_view text);

// A text from UTF-8 bytes; absent when they are not well-formed UTF-8.
std::optional<std::u16string> StringWithUtf8(std::string_view bytes);

// A text from ASCII or UTF-8 literal bytes known to be well formed.
std::u16string Literal(std::string_view utf8);

// -1, 0 or 1 by UTF-16 code units.
int Compare(std::u16string_view a, std::u16string_view b);

// -1, 0 or 1 after Unicode case folding.
int CaseInsensitiveCompare(std::u16string_view a, std::u16string_view b);

// -1, 0 or 1, comparing runs of ASCII digits by their value and everything
// else by code units, so "1.10" sorts after "1.9".
int NumericCompare(std::u16string_view a, std::u16string_view b);

// Position of the first occurrence of `needle`, letter case ignored (simple
// case folding, code point by code point); npos when there is none or the
// needle is empty.
size_t CaseInsensitiveFind(std::u16string_view haystack, std::u16string_view needle);

// Position of the first occurrence of `needle`; npos when there is none or
// the needle is empty.
size_t Find(std::u16string_view haystack, std::u16string_view needle);

// The decimal integer at the start of the text: white space skipped, an
// optional sign, digits up to the first other character. 0 when there is no
// number; clamped to the 32-bit range.
int32_t IntValue(std::u16string_view text);

// The decimal number at the start of the text as a 32-bit float: white
// space skipped, an optional sign, digits with at most one point (so
// "6.1.3" gives 6.1), an optional exponent; 0 when there is no number.
float FloatValue(std::u16string_view text);

// The text with every letter in lower case (Unicode's full mapping, no
// locale).
std::u16string LowercaseString(std::u16string_view text);

// The text with every letter in upper case (Unicode's full mapping, no
// locale).
std::u16string UppercaseString(std::u16string_view text);

// Percent-escapes the UTF-8 bytes of every character that may not stand in a
// URL, and of those in `legalToEscape` too. Letters, digits and
// "-._~!*'();:@&=+$,/?%#[]" are left as they are unless listed. Absent when
// the text has no UTF-8 form.
std::optional<std::u16string> AddingPercentEscapes(std::u16string_view text,
                                                   std::u16string_view legalToEscape);

// Replaces every "%" and two hexadecimal digits by the byte they name and
// reads the bytes as UTF-8. Absent on a malformed escape or bytes that are
// not UTF-8.
std::optional<std::u16string> ReplacingPercentEscapes(std::u16string_view text);

// The text without the horizontal white space (tab and space separators) at
// its ends.
std::u16string TrimmingWhitespace(std::u16string_view text);

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_STRING16_H_
