// Text fields: a control showing one line of text that becomes the first
// responder when the user edits it and resigns when editing ends.
#ifndef PLATFORM_UIKIT_TEXT_FIELD_H_
#define PLATFORM_UIKIT_TEXT_FIELD_H_

#include <optional>
#include <string>

#include "platform/uikit/color.h"
#include "platform/uikit/control.h"
#include "platform/uikit/font.h"

namespace uikit {

class UITextField : public UIControl {
 public:
  explicit UITextField(CGRect frame = CGRectZero) : UIControl(frame) {}

  // The empty text when none was set.
  const std::u16string& text() const { return text_; }
  void setText(std::optional<std::u16string> text);
  const UIFont& font() const { return font_; }
  void setFont(const UIFont& font);
  const UIColor& textColor() const { return textColor_; }
  void setTextColor(const UIColor& color);

  bool canBecomeFirstResponder() const override { return true; }

  void drawRect(CGRect rect) override;

 private:
  std::u16string text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_TEXT_FIELD_H_
