/*
 * Converts, compares, searches, parses and escapes UTF-16 text, using ICU for Unicode rules and no
 * user locale. The UTF-8 conversions answer malformed input with an empty optional, and the
 * percent-escape functions go through them and so refuse it too. The comparisons return -1, 0 or
 * 1. The number readers take the number that leads a text, after white space, and give 0 when
 * there is none.
 */
#include "platform/foundation/string16.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

namespace foundation {

namespace {

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the code point at `*i` and advances past it; an unpaired surrogate
// stands for itself.
UChar32 NextCodePoint(std::u16string_view s, size_t* i) {
  UChar32 c;
  int32_t pos = static_cast<int32_t>(*i);
  // U16_NEXT joins a surrogate pair into one code point and moves pos by two units, otherwise by
  // one. It reads without a check for the end, so *i must be below s.size().
  U16_NEXT(s.data(), pos, static_cast<int32_t>(s.size()), c);
  *i = static_cast<size_t>(pos);
  return c;
}

// The text through one of ICU's case mappings, without a locale; the text
// unchanged when ICU fails.
template <class Mapping>
std::u16string MapCase(std::u16string_view text, Mapping mapping) {
  std::u16string out(text.size(), u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = mapping(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                   static_cast<int32_t>(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    // A result that just fills the buffer brings a "not terminated" warning, which U_FAILURE does
    // not count as a failure.
    if (U_FAILURE(status)) return std::u16string(text);
    out.resize(static_cast<size_t>(length));
    return out;
  }
}

}  // namespace

std::optional<std::string> Utf8(std::u16string_view text) {
  if (text.empty()) return std::string();
  UErrorCode err = U_ZERO_ERROR;
  int32_t needed = 0;
  // With no buffer this call just measures: U+20AC sets needed to 3 and reports an overflow, the
  // expected outcome here. An unpaired surrogate is a real error and ends in nullopt.
  u_strToUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return std::nullopt;
  std::string out(static_cast<size_t>(needed), '\0');
  // ICU functions return at once when handed a failed status, so the overflow must be cleared
  // before the second call.
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), needed, &needed, text.data(), static_cast<int32_t>(text.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  return out;
}

std::optional<std::u16string> StringWithUtf8(std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  UErrorCode err = U_ZERO_ERROR;
  int32_t needed = 0;
  // Measures first and converts second, as Utf8 does; needed counts UTF-16 units, two for a code
  // point above U+FFFF.
  u_strFromUTF8(nullptr, 0, &needed, bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return std::nullopt;
  std::u16string out(static_cast<size_t>(needed), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), needed, &needed, bytes.data(), static_cast<int32_t>(bytes.size()),
                &err);
  if (U_FAILURE(err)) return std::nullopt;
  return out;
}

// For text the program itself supplies: malformed bytes end the process, so input that may be
// malformed belongs in StringWithUtf8.
std::u16string Literal(std::string_view utf8) {
  std::optional<std::u16string> s = StringWithUtf8(utf8);
  if (!s) std::abort();  // a malformed literal is a programming error
  return *s;
}

// Goes by the value of UTF-16 units, so "Z" comes before "a", and U+1F600, stored from 0xD83D on,
// before U+FF21.
int Compare(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

int CaseInsensitiveCompare(std::u16string_view a, std::u16string_view b) {
  // ICU refuses a null pointer, which an empty view may carry.
  if (a.empty() || b.empty())
    return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
  UErrorCode err = U_ZERO_ERROR;
  const int32_t r = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                     static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &err);
  return Sign(r);
}

// Digit runs compare as numbers, the rest unit by unit: in "2.10" and "2.9" the runs "10" and "9"
// decide, and the first text is the larger. Runs are never turned into integers, so their length
// cannot overflow anything. A result of 0 does not mean identical texts, as "v007" and "v7" show.
int NumericCompare(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
      // Compare the two digit runs by value: without leading zeros, the
      // longer run is the larger, and runs of equal length compare as text.
      while (i < a.size() && a[i] == u'0') ++i;
      while (j < b.size() && b[j] == u'0') ++j;
      size_t ei = i;
      size_t ej = j;
      while (ei < a.size() && IsAsciiDigit(a[ei])) ++ei;
      while (ej < b.size() && IsAsciiDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      const int r = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      if (r != 0) return Sign(r);
      // Both runs had at least one digit, so this moves forward even when they were all zeros and
      // nothing was left to compare.
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  // One text has run out with no difference found; the one with something left is the larger.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

size_t CaseInsensitiveFind(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.empty()) return std::u16string_view::npos;
  for (size_t start = 0; start < haystack.size();) {
    size_t h = start;
    size_t n = 0;
    while (n < needle.size() && h < haystack.size()) {
      const UChar32 hc = NextCodePoint(haystack, &h);
      const UChar32 nc = NextCodePoint(needle, &n);
      if (u_foldCase(hc, U_FOLD_CASE_DEFAULT) != u_foldCase(nc, U_FOLD_CASE_DEFAULT)) break;
      if (n == needle.size()) return start;
    }
    // Steps by whole code points, so that a match cannot start in the middle of a surrogate pair.
    NextCodePoint(haystack, &start);
  }
  return std::u16string_view::npos;
}

size_t Find(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.empty()) return std::u16string_view::npos;
  return haystack.find(needle);
}

int32_t IntValue(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && u_isUWhiteSpace(text[i])) ++i;
  bool negative = false;
  // The sign must touch the digits: "- 5" stops at the space and gives 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
    // 2147483648 itself is let through, since "-2147483648" needs it for INT32_MIN. Stopping above
    // it keeps the next product far inside int64_t.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) break;  // clamped below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float FloatValue(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && u_isUWhiteSpace(text[i])) ++i;
  // from_chars accepts neither leading white space nor a "+", so the number is copied without
  // them; "6.1.3" is copied up to its second dot.
  std::string number;  // the ASCII characters of the number
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  const size_t start = number.size();
  auto digits = [&] {
    while (i < text.size() && IsAsciiDigit(text[i])) number.push_back(static_cast<char>(text[i++]));
  };
  digits();
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    ++i;
    digits();
  }
  // A sign or a dot without digits is no number.
  if (number.size() == start || number.substr(start) == ".") return 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // The exponent is gathered apart and joined only if it has a digit, so "2e" reads as 2.
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent.push_back(static_cast<char>(text[j++]));
    }
    const size_t first = j;
    while (j < text.size() && IsAsciiDigit(text[j]))
      exponent.push_back(static_cast<char>(text[j++]));
    if (j > first) number += exponent;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large gives an infinity, too small zero, each with its sign.
    const bool tiny = number.find("e-") != std::string::npos;
    const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    return number[0] == '-' ? -magnitude : magnitude;
  }
  // 1e60 fits a double but no float, and C++ leaves such a conversion undefined, hence the
  // infinities.
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::u16string LowercaseString(std::u16string_view text) { return MapCase(text, u_strToLower); }

std::u16string UppercaseString(std::u16string_view text) { return MapCase(text, u_strToUpper); }

std::optional<std::u16string> AddingPercentEscapes(std::u16string_view text,
                                                   std::u16string_view legalToEscape) {
  // "%" is among the legal characters, so "%20" in the text stays as it is unless legalToEscape
  // names "%".
  static constexpr std::u16string_view kLegal = u"-._~!*'();:@&=+$,/?%#[]";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const std::optional<std::string> bytes = Utf8(text);
  if (!bytes) return std::nullopt;
  std::u16string out;
  out.reserve(bytes->size());
  for (const char ch : *bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const char16_t c = b;
    // The test for ASCII comes first because u_isalnum would take the byte 0xE2 for the letter
    // U+00E2. Bytes of longer UTF-8 sequences are thus escaped: U+20AC becomes "%E2%82%AC".
    const bool plain = b < 0x80 && (u_isalnum(c) || kLegal.find(c) != kLegal.npos) &&
                       legalToEscape.find(c) == legalToEscape.npos;
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back(u'%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::optional<std::u16string> ReplacingPercentEscapes(std::u16string_view text) {
  const std::optional<std::string> bytes = Utf8(text);
  if (!bytes) return std::nullopt;
  std::string out;
  out.reserve(bytes->size());
  for (size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] != '%') {
      out.push_back((*bytes)[i]);
      continue;
    }
    // Two digits must follow: "%41" passes with i + 2 = 2 and size 3, "%4" does not.
    if (i + 2 >= bytes->size()) return std::nullopt;
    const int hi = HexValue(static_cast<unsigned char>((*bytes)[i + 1]));
    const int lo = HexValue(static_cast<unsigned char>((*bytes)[i + 2]));
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Decoded as a whole, since one character may span several escapes. "%E4" alone is a well-formed
  // escape but yields malformed UTF-8, so the result is nullopt.
  return StringWithUtf8(out);
}

// u_isblank covers the tab and Unicode's space separators, such as U+3000, but no line breaks,
// which stay.
std::u16string TrimmingWhitespace(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && u_isblank(text[begin])) ++begin;
  while (end > begin && u_isblank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

}  // namespace foundation
