// Labels: one line of text in a font and colour, centred vertically and
// placed by the alignment; text that is wider than the label is cut at its
// edges. Labels take no touches.
#ifndef PLATFORM_UIKIT_LABEL_H_
#define PLATFORM_UIKIT_LABEL_H_

#include <optional>
#include <string>

#include "platform/uikit/color.h"
#include "platform/uikit/font.h"
#include "platform/uikit/view.h"

namespace uikit {

enum class NSTextAlignment { kLeft = 0, kCenter = 1, kRight = 2 };

class UILabel : public UIView {
 public:
  explicit UILabel(CGRect frame = CGRectZero);

  const std::optional<std::u16string>& text() const { return text_; }
  void setText(std::optional<std::u16string> text);
  const UIFont& font() const { return font_; }
  void setFont(const UIFont& font);
  const UIColor& textColor() const { return textColor_; }
  void setTextColor(const UIColor& color);
  NSTextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(NSTextAlignment alignment);

  void drawRect(CGRect rect) override;

 protected:
  std::optional<DrawingKey> drawingKey() const override;

 private:
  std::optional<std::u16string> text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
  NSTextAlignment textAlignment_ = NSTextAlignment::kLeft;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_LABEL_H_
