// Fonts by face name and size in points. The system font is WenQuanYi Micro
// Hei, which covers the Latin, currency and Chinese characters the keyboard
// shows; its bold face is the same name with " Bold".
#ifndef PLATFORM_UIKIT_FONT_H_
#define PLATFORM_UIKIT_FONT_H_

#include <string>

#include "platform/uikit/geometry.h"

namespace uikit {

inline constexpr char16_t kSystemFontName[] = u"WenQuanYi Micro Hei";
inline constexpr char16_t kBoldSystemFontName[] = u"WenQuanYi Micro Hei Bold";

class UIFont {
 public:
  static UIFont systemFontOfSize(CGFloat size) { return UIFont(kSystemFontName, size); }
  static UIFont boldSystemFontOfSize(CGFloat size) { return UIFont(kBoldSystemFontName, size); }
  static UIFont fontWithName(std::u16string name, CGFloat size) {
    return UIFont(std::move(name), size);
  }

  const std::u16string& fontName() const { return fontName_; }
  CGFloat pointSize() const { return pointSize_; }

  friend bool operator==(const UIFont& a, const UIFont& b) {
    return a.fontName_ == b.fontName_ && a.pointSize_ == b.pointSize_;
  }

 private:
  UIFont(std::u16string name, CGFloat size) : fontName_(std::move(name)), pointSize_(size) {}
  std::u16string fontName_;
  CGFloat pointSize_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_FONT_H_
