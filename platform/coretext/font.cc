#include "platform/coretext/font.h"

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
  return std::make_shared<const CTFont>(name, size);
}

}  // namespace coretext
