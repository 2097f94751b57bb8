// Texts with a font and a foreground colour over ranges of their UTF-16
// units, as the text engine lays them out.
#ifndef PLATFORM_CORETEXT_ATTRIBUTED_STRING_H_
#define PLATFORM_CORETEXT_ATTRIBUTED_STRING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/coregraphics/context.h"
#include "platform/coretext/font.h"

namespace coretext {

using coregraphics::CGColor;

struct CFRange {
  int64_t location = 0;
  int64_t length = 0;
};

constexpr CFRange CFRangeMake(int64_t location, int64_t length) {
  return CFRange{location, length};
}

// The attribute names, as tags that choose the value's type.
inline constexpr struct CTFontAttributeName {
} kCTFontAttributeName;
inline constexpr struct CTForegroundColorAttributeName {
} kCTForegroundColorAttributeName;

class CFAttributedString {
 public:
  struct FontRun {
    CFRange range;
    CTFontRef font;
  };
  struct ColorRun {
    CFRange range;
    CGColor color;
  };

  const std::u16string& string() const { return string_; }
  std::u16string* mutableString() { return &string_; }

  // Runs in the order they were set; a later run wins where they overlap.
  const std::vector<FontRun>& fonts() const { return fonts_; }
  const std::vector<ColorRun>& colors() const { return colors_; }
  void addFont(CFRange range, CTFontRef font) { fonts_.push_back({range, std::move(font)}); }
  void addColor(CFRange range, CGColor color) { colors_.push_back({range, color}); }

 private:
  std::u16string string_;
  std::vector<FontRun> fonts_;
  std::vector<ColorRun> colors_;
};

// An empty attributed string, to be filled by the calls below.
inline CFAttributedString CFAttributedStringCreateMutable() { return CFAttributedString{}; }

// Replaces the units of `range` (clamped to the text) by `text`. Runs keep
// their ranges: the keyboard fills a new string before it sets any.
void CFAttributedStringReplaceString(CFAttributedString* s, CFRange range,
                                     const std::u16string& text);

inline void CFAttributedStringSetAttribute(CFAttributedString* s, CFRange range,
                                           CTFontAttributeName, CTFontRef font) {
  s->addFont(range, std::move(font));
}

inline void CFAttributedStringSetAttribute(CFAttributedString* s, CFRange range,
                                           CTForegroundColorAttributeName, const CGColor& color) {
  s->addColor(range, color);
}

}  // namespace coretext

#endif  // PLATFORM_CORETEXT_ATTRIBUTED_STRING_H_
