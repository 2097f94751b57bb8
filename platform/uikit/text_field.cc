/*
 * Keeps a text field's text, font and colour and draws the text at the left edge, centred
 * vertically; each setter requests a new draw pass.
 */
#include "platform/uikit/text_field.h"

#include "platform/uikit/string_drawing.h"

namespace uikit {

void UITextField::setText(std::optional<std::u16string> text) {
  // No text is stored as the empty text, which drawRect skips.
  text_ = text.value_or(std::u16string());
  setNeedsDisplay();
}

void UITextField::setFont(const UIFont& font) {
  font_ = font;
  setNeedsDisplay();
}

void UITextField::setTextColor(const UIColor& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void UITextField::drawRect(CGRect rect) {
  if (text_.empty()) return;
  const CGSize size = UIStringDrawing::sizeWithFont(text_, font_);
  UIStringDrawing::drawAtPoint(
      text_, CGPointMake(rect.origin.x, rect.origin.y + (rect.size.height - size.height) / 2),
      font_, textColor_);
}

}  // namespace uikit
