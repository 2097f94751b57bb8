/*
 * Draws a label's text and builds the key under which its pixels can be reused. Each setter stores
 * its value and marks the view for display, so the next display pass takes it up. State that
 * drawRect reads must also go into drawingKey, or labels that look different would share pixels.
 */
#include "platform/uikit/label.h"

#include <typeinfo>

#include "platform/uikit/graphics.h"
#include "platform/uikit/string_drawing.h"

namespace uikit {

UILabel::UILabel(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(std::optional<std::u16string> text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void UILabel::setFont(const UIFont& font) {
  font_ = font;
  setNeedsDisplay();
}

void UILabel::setTextColor(const UIColor& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  textAlignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::drawRect(CGRect rect) {
  if (!text_ || text_->empty()) return;
  const CGSize size = UIStringDrawing::sizeWithFont(*text_, font_);
  CGFloat x = rect.origin.x;
  // Half the spare width goes on the left: a 40 point text in a 100 point label starts at 30, a
  // 120 point text at -10, so it overhangs both edges equally.
  if (textAlignment_ == NSTextAlignment::kCenter) x += (rect.size.width - size.width) / 2;
  if (textAlignment_ == NSTextAlignment::kRight) x += rect.size.width - size.width;
  const CGFloat y = rect.origin.y + (rect.size.height - size.height) / 2;
  UIStringDrawing::drawAtPoint(*text_, CGPointMake(x, y), font_, textColor_);
}

std::optional<UIView::DrawingKey> UILabel::drawingKey() const {
  // Only a plain label: a subclass may draw otherwise.
  if (typeid(*this) != typeid(UILabel) || !text_ || text_->empty()) return std::nullopt;
  std::string key = "label";
  auto append = [&key](const void* data, size_t size) {
    key.append(static_cast<const char*>(data), size);
  };
  const coregraphics::CGColor colour = textColor_.CGColor();
  const CGFloat size = font_.pointSize();
  const size_t nameLength = font_.fontName().size();
  append(&colour, sizeof colour);
  append(&size, sizeof size);
  append(&textAlignment_, sizeof textAlignment_);
  // Keeps name and text apart: without the length, name "A" with text "BC" would give the same
  // bytes as "AB" with "C". The text comes last and needs none.
  append(&nameLength, sizeof nameLength);
  append(font_.fontName().data(), nameLength * sizeof(char16_t));
  append(text_->data(), text_->size() * sizeof(char16_t));
  return DrawingKey{std::move(key), nullptr};
}

}  // namespace uikit
