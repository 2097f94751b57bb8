// A scanner over a text that skips a set of characters before each scan.
#ifndef PLATFORM_FOUNDATION_SCANNER_H_
#define PLATFORM_FOUNDATION_SCANNER_H_

#include <cstddef>
#include <string>

namespace foundation {

class Scanner {
 public:
  explicit Scanner(std::u16string text);

  // Characters passed over before every scan.
  void setCharactersToBeSkipped(std::u16string set);

  // Skips, then takes every character up to the first one in `set` or the
  // end. False, with `into` untouched, when no character was taken.
  bool scanUpToCharactersFromSet(const std::u16string& set, std::u16string* into);

 private:
  size_t SkippedFrom(size_t pos) const;

  std::u16string text_;
  std::u16string skipped_;
  size_t location_ = 0;
};

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_SCANNER_H_
