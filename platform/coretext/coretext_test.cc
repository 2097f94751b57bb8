/*
 * Tests text handling from UTF-8 conversion and range clamping through fonts and line fitting to
 * drawn pixels. Setter builds a framesetter for a text in one font and colour, and Measure asks it
 * for the text's size without a practical limit. The fitting and drawing tests take their box
 * heights from such measurements, so they do not depend on the exact line height of the font. The
 * drawing test renders into a bitmap and reads it back through PixelAt and InkRows.
 */
#include <pango/pangocairo.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/coregraphics/context.h"
#include "platform/coregraphics/testing/test_pixels.h"
#include "platform/coretext/attributed_string.h"
#include "platform/coretext/font.h"
#include "platform/coretext/framesetter.h"
#include "utf.h"

namespace coretext {
namespace {

using coregraphics::CGBitmapContextCreate;
using coregraphics::CGBitmapContextCreateImage;
using coregraphics::CGImageRef;
using coregraphics::CGPathCreateWithRect;
using coregraphics::CGRectMake;
using coregraphics::CGSizeMake;
using coregraphics::testing::Pixel;
using coregraphics::testing::PixelAt;

const std::u16string kFont = u"WenQuanYi Micro Hei";
const std::u16string kBoldFont = u"WenQuanYi Micro Hei Bold";

CTFramesetterRef Setter(const std::u16string& text, const std::u16string& font, CGFloat size,
                        CGColor color = CGColor{0, 0, 0, 1}) {
  CFAttributedString s = CFAttributedStringCreateMutable();
  // The text goes in first, so that the range for colour and font, counted in UTF-16 units, covers
  // text that is already there.
  CFAttributedStringReplaceString(&s, CFRangeMake(0, 0), text);
  const auto all = CFRangeMake(0, static_cast<int64_t>(text.size()));
  CFAttributedStringSetAttribute(&s, all, kCTForegroundColorAttributeName, color);
  CFAttributedStringSetAttribute(&s, all, kCTFontAttributeName, CTFontCreateWithName(font, size));
  return CTFramesetterCreateWithAttributedString(s);
}

CGSize Measure(const std::u16string& text, const std::u16string& font, CGFloat size) {
  // The range of length 0 selects the whole text. A width of 1e9 is too large for an int in Pango
  // units, so the layout gets no wrapping width.
  return CTFramesetterSuggestFrameSizeWithConstraints(Setter(text, font, size), CFRangeMake(0, 0),
                                                      CGSizeMake(1e9, 1e9));
}

TEST(Utf8Test, OffsetsOfEveryUnit) {
  std::vector<size_t> offsets;
  // The expected literal is split before the b, which would otherwise be read as one more hex
  // digit of \x80.
  EXPECT_EQ(ToUtf8(u"a\u20AC\U0001F600b", &offsets),
            "a\xE2\x82\xAC\xF0\x9F\x98\x80"
            "b");
  // One offset for each UTF-16 unit and one for the end: the euro sign takes bytes 1 to 3, the
  // emoji bytes 4 to 7, and both halves of its surrogate pair give its start, 4.
  EXPECT_EQ(offsets, (std::vector<size_t>{0, 1, 4, 4, 8, 9}));
  // A lone surrogate has no UTF-8 form and comes out as U+FFFD.
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

TEST(AttributedStringTest, ReplaceClampsTheRange) {
  CFAttributedString s = CFAttributedStringCreateMutable();
  CFAttributedStringReplaceString(&s, CFRangeMake(0, 0), u"key");
  CFAttributedStringReplaceString(&s, CFRangeMake(1, 99), u"ID");
  EXPECT_EQ(s.string(), u"kID");
  // The location becomes 0 and the length is 0, so this inserts in front and replaces nothing.
  CFAttributedStringReplaceString(&s, CFRangeMake(-5, 0), u"<");
  EXPECT_EQ(s.string(), u"<kID");
}

// Every caption of the keyboard has a glyph in the system font, plain and bold.
TEST(FontTest, KeyCaptionsHaveGlyphs) {
  const char* captions[] = {
      "\u20AC",        "\u00A3",       "\u00A5",         "\u2022",       "ABC",  "#+123",
      "\u5B8C \u6210", "\u5207\u6362", "\u7A7A  \u683C", "\u5220\u9664", "WXYZ", "0123456789"};
  for (const std::u16string& name : {kFont, kBoldFont}) {
    const CTFontRef font = CTFontCreateWithName(name, 20);
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    for (const char* caption : captions) {
      PangoLayout* layout = pango_layout_new(context);
      pango_layout_set_font_description(layout, font->description());
      pango_layout_set_text(layout, caption, -1);
      // Pango takes a glyph from another font when the named one lacks it, so this counts
      // characters that no installed font supplies.
      EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << caption;
      g_object_unref(layout);
    }
    g_object_unref(context);
  }
}

TEST(FramesetterTest, SuggestedSizeGrowsWithTheFontAndFitsCjk) {
  const CGSize a20 = Measure(u"ABC", kFont, 20);
  const CGSize a24 = Measure(u"ABC", kFont, 24);
  EXPECT_GT(a20.width, 20);
  EXPECT_GT(a24.width, a20.width);
  EXPECT_GT(a24.height, a20.height);
  // Chinese characters are about one em wide each.
  const CGSize done = Measure(u"\u5B8C\u6210", kFont, 20);
  // Two characters at 20 units each make 40.
  EXPECT_NEAR(done.width, 40, 2);
  // An empty text counts as no lines, so its height is 0 and not that of one blank line.
  EXPECT_EQ(Measure(u"", kFont, 20), CGSizeMake(0, 0));
  // The same text measures the same in a bold face of the same family or wider.
  EXPECT_GE(Measure(u"ABC", kBoldFont, 20).width, a20.width);
}

TEST(FramesetterTest, KeepsOnlyTheLinesThatFit) {
  const CTFramesetterRef setter = Setter(u"ABCDEF GHIJKL MNOPQR", kFont, 20);
  const CGSize one = Measure(u"A", kFont, 20);
  EXPECT_EQ(CTFramesetterCreateFrame(setter, CFRangeMake(0, 0),
                                     CGPathCreateWithRect(CGRectMake(0, 0, 1000, one.height)))
                ->lineCount(),
            1);
  // At 90 units wide the text breaks at its spaces into one word a line, and the box is three
  // lines high.
  EXPECT_EQ(CTFramesetterCreateFrame(setter, CFRangeMake(0, 0),
                                     CGPathCreateWithRect(CGRectMake(0, 0, 90, one.height * 3)))
                ->lineCount(),
            3);
  // Two units short is far more than the slack allowed for rounding, so even the first line is
  // dropped.
  EXPECT_EQ(CTFramesetterCreateFrame(setter, CFRangeMake(0, 0),
                                     CGPathCreateWithRect(CGRectMake(0, 0, 1000, one.height - 2)))
                ->lineCount(),
            0);
}

// Rows of ink of the image within [top, bottom).
int InkRows(const CGImageRef& image, size_t top, size_t bottom) {
  int rows = 0;
  for (size_t y = top; y < bottom; ++y) {
    for (size_t x = 0; x < coregraphics::CGImageGetWidth(image); ++x) {
      // Only pixels more than half opaque count, which leaves out faint antialiased edges; the
      // first one settles the row.
      if (PixelAt(image, x, y).alpha > 128) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST(FramesetterTest, DrawsUprightInTheBoxOfAYUpSpace) {
  // White shows that the run's colour wins over the black that CTFrameDraw sets as its source.
  const CTFramesetterRef setter = Setter(u"T", kBoldFont, 40, CGColor{1, 1, 1, 1});
  const CGSize size =
      CTFramesetterSuggestFrameSizeWithConstraints(setter, CFRangeMake(0, 0), CGSizeMake(1e9, 1e9));
  // A box 10 units above the bottom of a 100 x 100 bitmap (y up).
  auto context = CGBitmapContextCreate(100, 100);
  CTFrameDraw(
      CTFramesetterCreateFrame(setter, CFRangeMake(0, 0),
                               CGPathCreateWithRect(CGRectMake(10, 10, size.width, size.height))),
      context.get());
  const CGImageRef image = CGBitmapContextCreateImage(context.get());
  // Image rows count down from the top, so the box covers rows 90 - height to 90. The cast rounds
  // down, which leaves a partly covered row to the box.
  const auto boxTop = static_cast<size_t>(100 - 10 - size.height);
  EXPECT_EQ(InkRows(image, 0, boxTop), 0) << "nothing above the box";
  EXPECT_EQ(InkRows(image, 90, 100), 0) << "nothing below the box";
  EXPECT_GT(InkRows(image, boxTop, 90), 20);

  // The bar of the T is its widest row and lies in the upper half of the ink.
  size_t widest = 0, widestRow = 0, first = 100, last = 0;
  for (size_t y = 0; y < 100; ++y) {
    size_t ink = 0;
    for (size_t x = 0; x < 100; ++x) ink += PixelAt(image, x, y).alpha > 128;
    if (ink > 0) first = std::min(first, y), last = std::max(last, y);
    // The strict comparison keeps the topmost of equally wide rows.
    if (ink > widest) widest = ink, widestRow = y;
  }
  // Were the text drawn upside down, the bar would lie in the lower half.
  EXPECT_LT(widestRow, (first + last) / 2);
  // The box starts at x = 10, so this is the middle of the bar, where the stroke should cover the
  // pixel.
  const Pixel p = PixelAt(image, 10 + static_cast<size_t>(size.width / 2), widestRow);
  EXPECT_TRUE(coregraphics::testing::Near(p, Pixel{255, 255, 255, 255}, 40)) << p;
}

}  // namespace
}  // namespace coretext
