// Laying attributed texts out in rectangles and drawing them, on Pango.
// Text is laid out in a y-up user space, the first line at the top of the
// rectangle, lines broken at the rectangle's width, and only the lines that
// fit its height kept.
#ifndef PLATFORM_CORETEXT_FRAMESETTER_H_
#define PLATFORM_CORETEXT_FRAMESETTER_H_

#include <memory>

#include "platform/coregraphics/context.h"
#include "platform/coregraphics/geometry.h"
#include "platform/coregraphics/path.h"
#include "platform/coretext/attributed_string.h"

namespace coretext {

using coregraphics::CGContext;
using coregraphics::CGPathRef;
using coregraphics::CGRect;
using coregraphics::CGSize;

// Fonts of a text without a font of its own.
inline constexpr char16_t kDefaultFontName[] = u"WenQuanYi Micro Hei";
inline constexpr CGFloat kDefaultFontSize = 12;

class CTFramesetter {
 public:
  explicit CTFramesetter(CFAttributedString string) : string_(std::move(string)) {}
  const CFAttributedString& string() const { return string_; }

 private:
  CFAttributedString string_;
};

using CTFramesetterRef = std::shared_ptr<const CTFramesetter>;

class CTFrame {
 public:
  CTFrame(CTFramesetterRef framesetter, CFRange range, CGRect rect, int lineCount)
      : framesetter_(std::move(framesetter)), range_(range), rect_(rect), lineCount_(lineCount) {}

  const CTFramesetterRef& framesetter() const { return framesetter_; }
  CFRange range() const { return range_; }
  CGRect rect() const { return rect_; }
  // The number of lines that fit the rectangle.
  int lineCount() const { return lineCount_; }

 private:
  CTFramesetterRef framesetter_;
  CFRange range_;
  CGRect rect_;
  int lineCount_;
};

using CTFrameRef = std::shared_ptr<const CTFrame>;

CTFramesetterRef CTFramesetterCreateWithAttributedString(const CFAttributedString& string);

// Lays out the units of `stringRange` (the whole text when its length is 0)
// in the path's rectangle.
CTFrameRef CTFramesetterCreateFrame(const CTFramesetterRef& framesetter, CFRange stringRange,
                                    const CGPathRef& path);

// Draws the frame's lines into the context.
void CTFrameDraw(const CTFrameRef& frame, CGContext* context);

// The size the text of `stringRange` needs when lines are broken at the
// constraint's width (the widest line and the lines' height together).
CGSize CTFramesetterSuggestFrameSizeWithConstraints(const CTFramesetterRef& framesetter,
                                                    CFRange stringRange, CGSize constraints);

}  // namespace coretext

#endif  // PLATFORM_CORETEXT_FRAMESETTER_H_
