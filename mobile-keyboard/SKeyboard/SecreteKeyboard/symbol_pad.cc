/*
 * Draws a pad's keys and finds them again by touch or by tag through one two-way map of tags and
 * rectangles. Each draw pass starts an empty map, and drawKey paints a key and enters it there.
 * Touch look-up and drawnKeys read the same map, so they match the latest drawing.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/symbol_pad.h"

#include <optional>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/uikit/graphics.h"

namespace tastra {

SymbolPad::SymbolPad(CGRect frame)
    : DrawnKeyPad(frame), tagToRect_(std::make_shared<InnerMultimap>()) {
  setBackgroundColor(uikit::UIColor::clearColor());
}

void SymbolPad::drawRect(CGRect rect) {
  DrawnKeyPad::drawRect(rect);
  setTagToRect(std::make_shared<InnerMultimap>());
  // Rows 1 to 4 are laid out in every pass, row 0 only with a top strip.
  for (int64_t row = hasTopStrip() ? 0 : 1; row <= 4; ++row) createRowKeys(row);
  setAccessibilityElements(std::nullopt);
}

// A rectangle may carry several tags, and chooseKey picks the one that counts. An unknown
// rectangle gives 0.
int64_t SymbolPad::TagOfRect(const CGRect& rect) const {
  const std::optional<std::vector<int64_t>> keys = tagToRect_->objectValueToKey(rect);
  return keys && !keys->empty() ? chooseKey(*keys) : 0;
}

// The first rectangle holding the point wins. On a miss rect is left as it was.
int64_t SymbolPad::retriveTagByPoint(uikit::CGPoint point, CGRect* rect) {
  if (!tagToRect_) return 0;
  for (const CGRect& key : tagToRect_->values()) {
    if (coregraphics::CGRectContainsPoint(key, point)) {
      *rect = key;
      return TagOfRect(key);
    }
  }
  return 0;
}

CGRect SymbolPad::retriveRectByTag(int64_t tag) const {
  if (!tagToRect_) return uikit::CGRectZero;
  const auto rects = tagToRect_->objectForKey(static_cast<int32_t>(tag));
  return rects && !rects->empty() ? rects->front() : uikit::CGRectZero;
}

// The offset comes off only above kTagMagicNumber: that number plus 6 is sent as 6, the number
// itself unchanged.
void SymbolPad::layerKeyPressed(int64_t tag) {
  removePreview();
  sendToContainer(tag > kTagMagicNumber ? tag - kTagMagicNumber : tag);
}

std::vector<DrawnKeyPad::DrawnKey> SymbolPad::drawnKeys() {
  std::vector<DrawnKey> keys;
  if (!tagToRect_) return keys;
  // Pair by pair, as long as both arrays have one.
  const std::vector<CGRect>& rects = tagToRect_->values();
  for (size_t i = 0; i < rects.size() && i < tagToRect_->keys().size(); ++i) {
    keys.push_back(DrawnKey{keyTitle(TagOfRect(rects[i])), rects[i]});
  }
  return keys;
}

// Needs a current graphics context, so it belongs inside a draw pass.
void SymbolPad::drawKey(int64_t tag, const std::u16string& caption, int64_t index, CGRect rect,
                        bool wide) {
  CGContext* context = uikit::UIGraphicsGetCurrentContext();
  if (wide) {
    innerFatDrawLineItem(caption, index, context, rect);
  } else {
    innerDrawLineItem(caption, index, context, rect);
  }
  if (tagToRect_) tagToRect_->setObject(rect, static_cast<int32_t>(tag));
}

void SymbolPad::writeRanges() {
  // One range spans two rows, so the second row's codes must follow the first's directly.
  noramlSymbolRange_ = foundation::NSMakeRange(kSymbolRow1First, 2 * kSymbolRowLength);
  numberRange_ = foundation::NSMakeRange(kNumberRow1First, kSymbolRowLength);
  symbolsInNumberRange_ = foundation::NSMakeRange(kNumberRow2First, kSymbolRowLength);
  wideKeyRange_ = foundation::NSMakeRange(kWideKeyFirst, kWideKeyCount);
}

}  // namespace tastra
