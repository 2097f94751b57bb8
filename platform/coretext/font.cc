#include "platform/coretext/font.h"

#include <cmath>
#include <map>
#include <utility>

#include "utf.h"

namespace coretext {

CTFont::CTFont(std::u16string name, CGFloat size)
    : name_(std::move(name)),
      size_(size),
      description_(pango_font_description_from_string(ToUtf8(name_).c_str())) {
  // Sizes in user-space units, whatever the resolution of the output.
  pango_font_description_set_absolute_size(description_, size_ * PANGO_SCALE);
}

CTFont::~CTFont() { pango_font_description_free(description_); }

CTFontRef CTFontCreateWithName(const std::u16string& name, CGFloat size) {
  // Fonts do not change once made: one of each name and size is shared, so
  // that its description is parsed once. A few dozen fonts at most are in
  // use; a larger set is started afresh.
  constexpr size_t kKept = 64;
  thread_local std::map<std::pair<std::u16string, CGFloat>, CTFontRef> fonts;
  if (!std::isfinite(size)) return std::make_shared<const CTFont>(name, size);
  auto key = std::make_pair(name, size);
  const auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  if (fonts.size() >= kKept) fonts.clear();
  CTFontRef font = std::make_shared<const CTFont>(name, size);
  fonts.emplace(std::move(key), font);
  return font;
}

}  // namespace coretext
