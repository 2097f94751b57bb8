// Fonts by name and size for laying texts out, on Pango. A name is a family
// followed by optional style words ("WenQuanYi Micro Hei Bold"); sizes are in
// points (user-space units when drawing).
#ifndef PLATFORM_CORETEXT_FONT_H_
#define PLATFORM_CORETEXT_FONT_H_

#include <pango/pango.h>

#include <memory>
#include <string>

#include "platform/coregraphics/geometry.h"

namespace coretext {

using coregraphics::CGFloat;

class CTFont {
 public:
  CTFont(std::u16string name, CGFloat size);
  ~CTFont();
  CTFont(const CTFont&) = delete;
  CTFont& operator=(const CTFont&) = delete;

  const std::u16string& name() const { return name_; }
  CGFloat size() const { return size_; }

  // The font as Pango describes it, for this layer and tests.
  const PangoFontDescription* description() const { return description_; }

 private:
  std::u16string name_;
  CGFloat size_;
  PangoFontDescription* description_;
};

using CTFontRef = std::shared_ptr<const CTFont>;

CTFontRef CTFontCreateWithName(const std::u16string& name, CGFloat size);

}  // namespace coretext

#endif  // PLATFORM_CORETEXT_FONT_H_
