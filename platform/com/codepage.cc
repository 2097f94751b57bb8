#include "platform/com/codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace com {

namespace {

// The ANSI code page as it is on the systems the interfaces come from: GBK
// with the additions of code page 936 (0x80 is the euro sign).
constexpr char kAnsiConverter[] = "windows-936";
constexpr char kUtf8Converter[] = "UTF-8";

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

void Check(UErrorCode err, const char* what) {
  if (err == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(err)) throw std::runtime_error(std::string(what) + ": " + u_errorName(err));
}

Converter Open(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &err));
  Check(err, "opening a text converter");
  ucnv_setSubstChars(c.get(), "?", 1, &err);
  Check(err, "setting the substitute character");
  return c;
}

// The calling thread's converter of the kind name: converters keep state and
// are not to be shared between threads, and opening one costs more than most
// conversions, so each thread opens each kind once and keeps it. Every
// conversion below resets it first, so no state of one text reaches the next.
UConverter* ThreadConverter(const char* name) {
  thread_local Converter ansi;
  thread_local Converter utf8;
  Converter& kept = name == kAnsiConverter ? ansi : utf8;
  if (!kept) kept = Open(name);
  return kept.get();
}

// Both byte encodings keep ASCII as it is, and no byte or unit below 0x80
// before the first one above it belongs to a longer character: that start of
// a text is copied unit by unit, and only the rest needs a converter. Most
// texts crossing here (statuses, dates, numbers) are ASCII throughout.
template <class Unit>
size_t AsciiStart(std::basic_string_view<Unit> text) {
  size_t n = 0;
  while (n < text.size() && static_cast<std::make_unsigned_t<Unit>>(text[n]) < 0x80) ++n;
  return n;
}

std::string FromUnicode(const char* name, std::u16string_view text) {
  const size_t ascii = AsciiStart(text);
  if (ascii == text.size()) return std::string(text.begin(), text.end());
  const std::u16string_view rest = text.substr(ascii);
  UConverter* c = ThreadConverter(name);
  std::string out(ascii + static_cast<size_t>(
                              UCNV_GET_MAX_BYTES_FOR_STRING(rest.size(), ucnv_getMaxCharSize(c))),
                  '\0');
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(ascii), out.begin());
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(c, out.data() + ascii, static_cast<int32_t>(out.size() - ascii),
                                    rest.data(), static_cast<int32_t>(rest.size()), &err);
  Check(err, "converting a text");
  out.resize(ascii + static_cast<size_t>(n));
  return out;
}

std::u16string ToUnicode(const char* name, std::string_view bytes) {
  const size_t ascii = AsciiStart(bytes);
  if (ascii == bytes.size()) return std::u16string(bytes.begin(), bytes.end());
  const std::string_view rest = bytes.substr(ascii);
  UConverter* c = ThreadConverter(name);
  // Every converter used here gives at most one UTF-16 unit per byte.
  std::u16string out(bytes.size(), u'\0');
  std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(ascii), out.begin());
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(c, out.data() + ascii, static_cast<int32_t>(rest.size()),
                                  rest.data(), static_cast<int32_t>(rest.size()), &err);
  Check(err, "converting a text");
  out.resize(ascii + static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string ToAnsi(std::u16string_view text) { return FromUnicode(kAnsiConverter, text); }
std::u16string FromAnsi(std::string_view bytes) { return ToUnicode(kAnsiConverter, bytes); }
std::string ToUtf8(std::u16string_view text) { return FromUnicode(kUtf8Converter, text); }
std::u16string FromUtf8(std::string_view bytes) { return ToUnicode(kUtf8Converter, bytes); }

}  // namespace com
