/*
 * Measures and draws single-line texts through the text engine. Both functions build a framesetter
 * from the text, font and colour, then ask it for the text's size within practically unlimited
 * bounds, so that no line wraps. Drawing also flips the coordinates, because views count y
 * downward.
 */
#include "platform/uikit/string_drawing.h"

#include <cmath>

#include "platform/coretext/attributed_string.h"
#include "platform/coretext/framesetter.h"
#include "platform/uikit/graphics.h"

namespace uikit {
namespace UIStringDrawing {

namespace cg = coregraphics;
namespace ct = coretext;

namespace {

// No line breaks and no limit on the height.
constexpr CGFloat kUnbounded = 1e7;

ct::CTFramesetterRef Setter(const std::u16string& text, const UIFont& font, const UIColor& color) {
  ct::CFAttributedString string = ct::CFAttributedStringCreateMutable();
  ct::CFAttributedStringReplaceString(&string, ct::CFRangeMake(0, 0), text);
  // The range counts UTF-16 units, as size() does, and is taken after the text is inserted so that
  // the attributes cover all of it.
  const ct::CFRange all = ct::CFRangeMake(0, static_cast<int64_t>(text.size()));
  ct::CFAttributedStringSetAttribute(&string, all, ct::kCTFontAttributeName,
                                     ct::CTFontCreateWithName(font.fontName(), font.pointSize()));
  ct::CFAttributedStringSetAttribute(&string, all, ct::kCTForegroundColorAttributeName,
                                     color.CGColor());
  return ct::CTFramesetterCreateWithAttributedString(string);
}

}  // namespace

CGSize sizeWithFont(const std::u16string& self, const UIFont& font) {
  const CGSize size = ct::CTFramesetterSuggestFrameSizeWithConstraints(
      Setter(self, font, UIColor::blackColor()), ct::CFRangeMake(0, 0),
      CGSize{kUnbounded, kUnbounded});
  // Rounding up keeps a box of this size from being smaller than the text: 40.2 points become 41.
  return CGSize{std::ceil(size.width), std::ceil(size.height)};
}

void drawAtPoint(const std::u16string& self, CGPoint origin, const UIFont& font,
                 const UIColor& color) {
  cg::CGContext* context = UIGraphicsGetCurrentContext();
  if (!context || self.empty()) return;
  const ct::CTFramesetterRef setter = Setter(self, font, color);
  // The unrounded size, so the line box can be a fraction of a point lower than sizeWithFont
  // reports.
  const CGSize size = ct::CTFramesetterSuggestFrameSizeWithConstraints(
      setter, ct::CFRangeMake(0, 0), CGSize{kUnbounded, kUnbounded});
  // The text engine lays out in a y-up space: flip around the line box.
  cg::CGContextSaveGState(context);
  // Translate before scaling, or the offset would be flipped too. With origin.y 10 and height 20,
  // the engine's y 0 lands at 30 and its y 20 at 10, the top of the box.
  cg::CGContextTranslateCTM(context, origin.x, origin.y + size.height);
  cg::CGContextScaleCTM(context, 1, -1);
  ct::CTFrameDraw(ct::CTFramesetterCreateFrame(
                      setter, ct::CFRangeMake(0, 0),
                      cg::CGPathCreateWithRect(CGRectMake(0, 0, kUnbounded, size.height))),
                  context);
  cg::CGContextRestoreGState(context);
}

}  // namespace UIStringDrawing
}  // namespace uikit
