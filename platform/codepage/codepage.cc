#include "platform/codepage/codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace codepage {

namespace {

// GBK with the additions of code page 936, as the systems the texts come
// from have it.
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

// Every encoding here keeps ASCII as it is, and no byte or unit below 0x80
// before the first one above it belongs to a longer character: that start of
// a text is copied unit by unit, and only the rest needs a converter. Most
// texts crossing here (statuses, dates, numbers) are ASCII throughout.
template <class Unit>
size_t AsciiStart(std::basic_string_view<Unit> text) {
  size_t n = 0;
  while (n < text.size() && static_cast<std::make_unsigned_t<Unit>>(text[n]) < 0x80) ++n;
  return n;
}

// The output of a conversion of text, its ASCII start copied, the rest
// written by convert(converted rest, room) into room for capacity(rest)
// units, which returns the number written.
template <class Out, class In, class Capacity, class Convert>
Out Converted(std::basic_string_view<In> text, Capacity capacity, Convert convert) {
  const size_t ascii = AsciiStart(text);
  if (ascii == text.size()) return Out(text.begin(), text.end());
  const std::basic_string_view<In> rest = text.substr(ascii);
  Out out(ascii + capacity(rest), typename Out::value_type());
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(ascii), out.begin());
  out.resize(ascii + convert(rest, out.data() + ascii, static_cast<int32_t>(out.size() - ascii)));
  return out;
}

std::string FromUnicode(const char* name, std::u16string_view text) {
  return Converted<std::string>(
      text,
      [&](std::u16string_view rest) {
        return static_cast<size_t>(
            UCNV_GET_MAX_BYTES_FOR_STRING(rest.size(), ucnv_getMaxCharSize(ThreadConverter(name))));
      },
      [&](std::u16string_view rest, char* room, int32_t capacity) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(ThreadConverter(name), room, capacity, rest.data(),
                                          static_cast<int32_t>(rest.size()), &err);
        Check(err, "converting a text");
        return static_cast<size_t>(n);
      });
}

std::u16string ToUnicode(const char* name, std::string_view bytes) {
  return Converted<std::u16string>(
      bytes,
      // Both byte encodings give at most one UTF-16 unit per byte.
      [](std::string_view rest) { return rest.size(); },
      [&](std::string_view rest, char16_t* room, int32_t capacity) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(ThreadConverter(name), room, capacity, rest.data(),
                                        static_cast<int32_t>(rest.size()), &err);
        Check(err, "converting a text");
        return static_cast<size_t>(n);
      });
}

// Bytes of one encoding converted to the other straight, through a small
// pivot, with no UTF-16 copy of the whole text. max_per_byte bounds the
// output bytes one input byte gives.
std::string Between(const char* from, const char* to, std::string_view bytes, size_t max_per_byte) {
  return Converted<std::string>(
      bytes, [&](std::string_view rest) { return rest.size() * max_per_byte; },
      [&](std::string_view rest, char* room, int32_t capacity) {
        UChar pivot[256];
        UChar* pivotSource = pivot;
        UChar* pivotTarget = pivot;
        char* target = room;
        const char* source = rest.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_convertEx(ThreadConverter(to), ThreadConverter(from), &target, room + capacity,
                       &source, rest.data() + rest.size(), pivot, &pivotSource, &pivotTarget,
                       pivot + sizeof(pivot) / sizeof(pivot[0]), /*reset=*/true, /*flush=*/true,
                       &err);
        Check(err, "converting a text");
        return static_cast<size_t>(target - room);
      });
}

}  // namespace

std::string ToAnsi(std::u16string_view text) { return FromUnicode(kAnsiConverter, text); }
std::u16string FromAnsi(std::string_view bytes) { return ToUnicode(kAnsiConverter, bytes); }
std::string ToUtf8(std::u16string_view text) { return FromUnicode(kUtf8Converter, text); }
std::u16string FromUtf8(std::string_view bytes) { return ToUnicode(kUtf8Converter, bytes); }

// A GBK byte gives at most one BMP character, three bytes of UTF-8; a UTF-8
// byte at most two bytes of GBK (a lone byte gives "?", a character of two
// bytes or more at most two).
std::string AnsiToUtf8(std::string_view gbk) {
  return Between(kAnsiConverter, kUtf8Converter, gbk, 3);
}
std::string Utf8ToAnsi(std::string_view utf8) {
  return Between(kUtf8Converter, kAnsiConverter, utf8, 2);
}

}  // namespace codepage
