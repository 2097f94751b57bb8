/*
 * Draws small pictures into bitmaps, copies them out as images and checks single pixels. Drawing
 * coordinates have y upward from the bottom edge, while the pixel checks count rows downward from
 * the top, so user y 0 to 1 in a bitmap 10 high is row 9. The checks cover rectangles, bitmaps,
 * saved state, transparency layers, PNG data and reusable layers. Most sample points lie well
 * inside a coloured area, away from edges blurred by scaling.
 */
#include <memory>

#include "gtest/gtest.h"
#include "platform/coregraphics/context.h"
#include "platform/coregraphics/geometry.h"
#include "platform/coregraphics/image.h"
#include "platform/coregraphics/layer.h"
#include "platform/coregraphics/testing/test_pixels.h"

namespace coregraphics {
namespace {

using testing::Near;
using testing::Pixel;
using testing::PixelAt;

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kClear{};

// An image `width` by `height` pixels, red in its upper half, blue below.
CGImageRef RedOverBlue(size_t width, size_t height) {
  // With y upward, the first fill, from y 0, is the lower half. At a height of 4, blue takes y 0
  // to 2, which is rows 2 and 3, and red takes rows 0 and 1. Dividing by 2.0 keeps the half of an
  // odd height.
  auto context = CGBitmapContextCreate(width, height);
  CGContextSetFillColorWithColor(context.get(), CGColor{0, 0, 1, 1});
  CGContextFillRect(context.get(), CGRectMake(0, 0, width, height / 2.0));
  CGContextSetFillColorWithColor(context.get(), CGColor{1, 0, 0, 1});
  CGContextFillRect(context.get(), CGRectMake(0, height / 2.0, width, height / 2.0));
  return CGBitmapContextCreateImage(context.get());
}

// The smaller edges, x 10 and y 20, belong to the rectangle; the larger ones, 10 + 30 = 40 and 20
// + 40 = 60, do not.
TEST(GeometryTest, ContainmentTakesTheLeftAndTopEdgesOnly) {
  const CGRect r = CGRectMake(10, 20, 30, 40);
  EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(10, 20)));
  EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(39.999, 59.999)));
  EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(40, 30)));
  EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(20, 60)));
  // An empty rectangle does not contain even its own origin.
  EXPECT_FALSE(CGRectContainsPoint(CGRectZero, CGPointMake(0, 0)));
  EXPECT_EQ(CGRectGetMidX(r), 25);
  EXPECT_EQ(CGRectGetMaxY(r), 60);
}

TEST(BitmapContextTest, UserSpaceStartsWithYUpward) {
  auto context = CGBitmapContextCreate(10, 10);
  ASSERT_TRUE(context);
  CGContextSetFillColorWithColor(context.get(), CGColor{1, 0, 0, 1});
  // Fills y 0 to 3, which is rows 9, 8 and 7; row 6 is the first one left clear.
  CGContextFillRect(context.get(), CGRectMake(0, 0, 10, 3));
  const CGImageRef image = CGBitmapContextCreateImage(context.get());
  EXPECT_TRUE(Near(PixelAt(image, 5, 9), kRed)) << "y 0 is the bottom row";
  EXPECT_TRUE(Near(PixelAt(image, 5, 7), kRed));
  EXPECT_TRUE(Near(PixelAt(image, 5, 6), kClear));
  EXPECT_TRUE(Near(PixelAt(image, 5, 0), kClear));
}

TEST(BitmapContextTest, RefusesEmptyAndOversizedBitmaps) {
  EXPECT_FALSE(CGBitmapContextCreate(0, 10));
  EXPECT_FALSE(CGBitmapContextCreate(10, 0));
  // 40000 is over the 32767 limit on a side, though the bitmap would have just one row.
  EXPECT_FALSE(CGBitmapContextCreate(40000, 1));
  EXPECT_FALSE(CGBitmapContextCreateImage(nullptr));
}

TEST(ContextTest, NullContextDrawsNothingAndDoesNotFail) {
  CGContextSaveGState(nullptr);
  CGContextTranslateCTM(nullptr, 1, 2);
  CGContextScaleCTM(nullptr, 1, -1);
  CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
  // The image is a real one, so the null context is what stops the drawing.
  CGContextDrawImage(nullptr, CGRectMake(0, 0, 1, 1), RedOverBlue(2, 2));
  CGContextRestoreGState(nullptr);
}

TEST(ContextTest, DrawImageStandsUprightInYUpSpaceAndFlipsInYDownSpace) {
  const CGImageRef image = RedOverBlue(4, 4);
  auto upright = CGBitmapContextCreate(8, 8);
  // Doubles the image: its two red rows become rows 0 to 3 and its blue ones rows 4 to 7.
  CGContextDrawImage(upright.get(), CGRectMake(0, 0, 8, 8), image);
  const CGImageRef a = CGBitmapContextCreateImage(upright.get());
  EXPECT_TRUE(Near(PixelAt(a, 4, 1), kRed));
  EXPECT_TRUE(Near(PixelAt(a, 4, 6), kBlue));

  auto flipped = CGBitmapContextCreate(8, 8);
  // Together with the scale this undoes the context's own flip. User y 1 becomes 8 - 1 = 7, and
  // the base transform makes that device y 8 - 7 = 1, so y now grows downward. The image's first
  // row still goes to the rectangle's larger y, which is now at the bottom.
  CGContextTranslateCTM(flipped.get(), 0, 8);
  CGContextScaleCTM(flipped.get(), 1, -1);
  CGContextDrawImage(flipped.get(), CGRectMake(0, 0, 8, 8), image);
  const CGImageRef b = CGBitmapContextCreateImage(flipped.get());
  EXPECT_TRUE(Near(PixelAt(b, 4, 1), kBlue));
  EXPECT_TRUE(Near(PixelAt(b, 4, 6), kRed));
}

TEST(ContextTest, SavedStateCoversTransformFillColourAndAlpha) {
  auto context = CGBitmapContextCreate(10, 10);
  CGContextSetFillColorWithColor(context.get(), CGColor{0, 0, 1, 1});
  CGContextSaveGState(context.get());
  CGContextTranslateCTM(context.get(), 5, 0);
  CGContextSetFillColorWithColor(context.get(), CGColor{1, 0, 0, 1});
  CGContextSetAlpha(context.get(), 0.5);
  CGContextRestoreGState(context.get());
  // Drawn after the restore, so it should be opaque blue at x 0 to 2. A leftover translation would
  // move it to x 5 to 7, over the column checked for being clear, and a leftover colour or alpha
  // would show in column 1.
  CGContextFillRect(context.get(), CGRectMake(0, 0, 2, 10));
  const CGImageRef image = CGBitmapContextCreateImage(context.get());
  EXPECT_TRUE(Near(PixelAt(image, 1, 5), kBlue));
  EXPECT_TRUE(Near(PixelAt(image, 6, 5), kClear));
}

TEST(ContextTest, TransparencyLayerCompositesWithTheOuterAlpha) {
  auto context = CGBitmapContextCreate(10, 10);
  // Set before the layer begins, as the layer is composited with the alpha in effect at that
  // point.
  CGContextSetAlpha(context.get(), 0.5);
  CGContextBeginTransparencyLayer(context.get());
  // Overlapping fills inside the layer do not add up.
  CGContextSetFillColorWithColor(context.get(), CGColor{1, 0, 0, 1});
  CGContextFillRect(context.get(), CGRectMake(0, 0, 10, 10));
  // Red over opaque red changes nothing inside the layer. Applying 0.5 to each fill instead would
  // give a coverage of 0.75, an alpha of about 191 and not 128.
  CGContextFillRect(context.get(), CGRectMake(0, 0, 10, 10));
  CGContextEndTransparencyLayer(context.get());
  const CGImageRef image = CGBitmapContextCreateImage(context.get());
  // The expected pixel is not premultiplied: red stays at 255 while alpha is halved. The tolerance
  // of 2 leaves room for rounding.
  EXPECT_TRUE(Near(PixelAt(image, 5, 5), Pixel{255, 0, 0, 128}, 2)) << PixelAt(image, 5, 5);
}

TEST(ImageTest, PngRoundTrip) {
  const CGImageRef image = RedOverBlue(6, 4);
  const auto png = CGImageCreatePNGData(image);
  ASSERT_TRUE(png);
  const CGImageRef back = CGImageCreateWithPNGData(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(CGImageGetWidth(back), 6u);
  EXPECT_EQ(CGImageGetHeight(back), 4u);
  // Rows 0 and 3 are the first and last of four, so a picture decoded upside down would fail here.
  EXPECT_TRUE(Near(PixelAt(back, 3, 0), kRed));
  EXPECT_TRUE(Near(PixelAt(back, 3, 3), kBlue));
  // Three bytes are fewer than the eight of a PNG signature, so the decoder runs out of input.
  EXPECT_FALSE(CGImageCreateWithPNGData({1, 2, 3}));
  EXPECT_FALSE(CGImageCreatePNGData(nullptr));
}

TEST(LayerTest, MadeOnlyRelativeToAContextAndWithAPositiveSize) {
  auto context = CGBitmapContextCreate(4, 4);
  EXPECT_FALSE(CGLayerCreateWithContext(nullptr, CGSizeMake(34, 44.5)));
  EXPECT_FALSE(CGLayerCreateWithContext(context.get(), CGSizeMake(0, 10)));
  EXPECT_FALSE(CGLayerCreateWithContext(context.get(), CGSizeMake(10, -1)));
  // Positive, but far too wide for a bitmap.
  EXPECT_FALSE(CGLayerCreateWithContext(context.get(), CGSizeMake(1e9, 1)));
  const CGLayerRef layer = CGLayerCreateWithContext(context.get(), CGSizeMake(34, 44.5));
  ASSERT_TRUE(layer);
  // The layer reports the size asked for, with its half unit, and not a whole number of pixels.
  EXPECT_EQ(CGLayerGetSize(layer), CGSizeMake(34, 44.5));
  EXPECT_TRUE(CGLayerGetContext(layer));
  EXPECT_EQ(CGLayerGetSize(nullptr), CGSizeMake(0, 0));
  EXPECT_FALSE(CGLayerGetContext(nullptr));
}

TEST(LayerTest, DrawnStretchedInARectWithItsLowerEdgeAtTheRectOrigin) {
  auto context = CGBitmapContextCreate(20, 20);
  const CGLayerRef layer = CGLayerCreateWithContext(context.get(), CGSizeMake(5, 5));
  // The layer's lower half red (y up).
  CGContextSetFillColorWithColor(CGLayerGetContext(layer), CGColor{1, 0, 0, 1});
  // The lower 2.5 of 5 units. Stretched four times below, they reach from y 0 to 10, which is rows
  // 10 to 19 of the target: row 15 is red and row 5 clear.
  CGContextFillRect(CGLayerGetContext(layer), CGRectMake(0, 0, 5, 2.5));

  CGContextDrawLayerInRect(context.get(), CGRectMake(0, 0, 20, 20), layer);
  CGImageRef image = CGBitmapContextCreateImage(context.get());
  EXPECT_TRUE(Near(PixelAt(image, 10, 15), kRed));
  EXPECT_TRUE(Near(PixelAt(image, 10, 5), kClear));

  auto other = CGBitmapContextCreate(20, 20);
  // Unstretched, the layer covers x 10 to 15 and its red part y 10 to 12.5. Row 8 is y 11 to 12,
  // fully red; row 6 is y 13 to 14, above the red; column 16 is past the right edge.
  CGContextDrawLayerAtPoint(other.get(), CGPointMake(10, 10), layer);
  image = CGBitmapContextCreateImage(other.get());
  EXPECT_TRUE(Near(PixelAt(image, 12, 8), kRed)) << "layer at its own size, y 10 to 12.5";
  EXPECT_TRUE(Near(PixelAt(image, 12, 6), kClear));
  EXPECT_TRUE(Near(PixelAt(image, 16, 8), kClear));
}

TEST(LayerTest, CopyHoldsThePixelsWithAFreshState) {
  auto context = CGBitmapContextCreate(4, 4);
  const CGLayerRef layer = CGLayerCreateWithContext(context.get(), CGSizeMake(6, 4));
  CGContext* own = CGLayerGetContext(layer);
  // Leaves the original with a changed transform, so the test can tell whether the copy inherits
  // it.
  CGContextScaleCTM(own, 2, 2);
  CGContextSetFillColorWithColor(own, CGColor{1, 0, 0, 1});
  CGContextFillRect(own, CGRectMake(0, 0, 1, 1));  // two by two pixels, lower left

  EXPECT_FALSE(CGLayerCreateCopy(nullptr, layer));
  EXPECT_FALSE(CGLayerCreateCopy(context.get(), nullptr));
  const CGLayerRef copy = CGLayerCreateCopy(context.get(), layer);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, layer);
  EXPECT_EQ(CGLayerGetSize(copy), CGSizeMake(6, 4));
  EXPECT_TRUE(CGLayerEqualPixels(copy, layer));

  // Its state starts afresh: a unit is a pixel again, and drawing into the
  // copy leaves the original as it was.
  CGContextSetFillColorWithColor(CGLayerGetContext(copy), CGColor{0, 0, 1, 1});
  // At one unit a pixel this is column 4 of the bottom row. Had the scale of 2 come along, the
  // square would start at x 8, outside the layer's 6 units, and the copy would still equal the
  // original.
  CGContextFillRect(CGLayerGetContext(copy), CGRectMake(4, 0, 1, 1));
  EXPECT_FALSE(CGLayerEqualPixels(copy, layer));
  auto target = CGBitmapContextCreate(6, 4);
  CGContextDrawLayerAtPoint(target.get(), CGPointMake(0, 0), copy);
  const CGImageRef image = CGBitmapContextCreateImage(target.get());
  // The red square covers columns 0 and 1 of rows 2 and 3, so row 1 above it is clear, as is
  // column 3 between it and the blue pixel.
  EXPECT_TRUE(Near(PixelAt(image, 1, 3), kRed));
  EXPECT_TRUE(Near(PixelAt(image, 1, 1), kClear));
  EXPECT_TRUE(Near(PixelAt(image, 4, 3), kBlue));
  EXPECT_TRUE(Near(PixelAt(image, 3, 3), kClear));
}

TEST(LayerTest, EqualPixelsComparesSizesAndPixels) {
  auto context = CGBitmapContextCreate(4, 4);
  const CGLayerRef a = CGLayerCreateWithContext(context.get(), CGSizeMake(3, 3));
  const CGLayerRef b = CGLayerCreateWithContext(context.get(), CGSizeMake(3, 3));
  EXPECT_TRUE(CGLayerEqualPixels(a, b)) << "both transparent";
  // Both are blank, so the half unit of height alone makes them unequal.
  EXPECT_FALSE(CGLayerEqualPixels(a, CGLayerCreateWithContext(context.get(), CGSizeMake(3, 2.5))));
  EXPECT_FALSE(CGLayerEqualPixels(a, nullptr));
  EXPECT_TRUE(CGLayerEqualPixels(nullptr, nullptr));
  // Half-transparent black differs from a clear pixel in alpha only, so a comparison of colours
  // alone would miss it.
  CGContextSetFillColorWithColor(CGLayerGetContext(b), CGColor{0, 0, 0, 0.5});
  CGContextFillRect(CGLayerGetContext(b), CGRectMake(2, 2, 1, 1));
  EXPECT_FALSE(CGLayerEqualPixels(a, b));
}

}  // namespace
}  // namespace coregraphics
