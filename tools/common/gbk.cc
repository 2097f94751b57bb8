#include "tools/common/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tools {

namespace {

// One conversion descriptor for one call; iconv descriptors are not shared
// between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts text; an input sequence that cannot be converted is skipped
  // (skip(first byte) bytes) and replaced by replacement.
  std::string Run(std::string_view text, size_t (*skip)(unsigned char),
                  std::string_view replacement) {
    std::string out;
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof(buffer);
      const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): replace and go on.
      const size_t want = skip(static_cast<unsigned char>(*in));
      const size_t n = want < inLeft ? want : inLeft;
      in += n;
      inLeft -= n;
      out.append(replacement);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

size_t OneByte(unsigned char) { return 1; }

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  Converter converter("UTF-8", "GBK");
  return converter.Run(gbk, OneByte, "\xef\xbf\xbd");
}

std::string Utf8ToGbk(std::string_view utf8) {
  Converter converter("GBK", "UTF-8");
  return converter.Run(utf8, Utf8Length, "?");
}

}  // namespace tools
