/*
 * Draws keys of a pad into image contexts and reads the pixels back, checking layer sizes, key
 * codes, the upright picture, the title's place and stretching. Each test first creates a host for
 * a screen width and scale, since key sizes and pixel density are taken from the main screen. A
 * pad builds its ground layers in its constructor from the current context, so the tests make it
 * through a helper that opens one, except where they check a pad without layers. Drawing a key
 * copies a ground layer at pixel density, puts the title on the copy and composites that into the
 * target context.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/coregraphics/testing/test_pixels.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"

namespace tastra {
namespace {

namespace cg = coregraphics;
using cg::CGImageRef;
using cg::CGLayerGetSize;
using cg::testing::Near;
using cg::testing::Pixel;
using cg::testing::PixelAt;
using uikit::CGRectMake;
using uikit::CGSizeMake;

// A pad made inside an image context, as a draw pass would make it, so that
// it has its layers.
std::shared_ptr<IKeyboardView> PadInContext() {
  // One point square is enough, because the layers take their size from the key and not from the
  // context. The context must be current while the constructor runs, and the layers stay usable
  // after it ends.
  uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 0);
  auto pad = std::make_shared<IKeyboardView>(CGRectMake(0, 0, 320, 216));
  uikit::UIGraphicsEndImageContext();
  return pad;
}

TEST(IKeyboardViewTest, LayerAndCopySizesByScreenAndScale) {
  struct Case {
    double width;
    CGSize normal, fat;
  };
  const Case cases[] = {
      {320, CGSizeMake(28, 40), CGSizeMake(38, 40)},
      {375, CGSizeMake(34, 44.5), CGSizeMake(44.5, 44.5)},
      {414, CGSizeMake(37, 47.5), CGSizeMake(47.5, 47.5)},
  };
  for (const Case& c : cases) {
    for (const double scale : {1.0, 2.0, 3.0}) {
      test::Host host(c.width, scale);
      const auto pad = PadInContext();
      SCOPED_TRACE(testing::Message() << c.width << " points at scale " << scale);
      EXPECT_FALSE(pad->clipsToBounds());
      EXPECT_EQ(CGLayerGetSize(pad->normalKeyLayer()), c.normal);
      EXPECT_EQ(CGLayerGetSize(pad->fatNormalKeyLayer()), c.fat);
      EXPECT_EQ(IKeyboardView::scalFactor(), static_cast<float>(scale));

      uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 0);
      const CGLayerRef normal = IKeyboardView::newNormalKeyOffLineLayer(pad->normalKeyLayer());
      const CGLayerRef fat = IKeyboardView::newFatNormalKeyOffLineLayer(pad->fatNormalKeyLayer());
      // With no source layer the search for a kept copy finds nothing, and a new layer is still
      // created from the current context. So it is the context, not the source, that decides
      // whether a copy can be made.
      const CGLayerRef empty = IKeyboardView::newNormalKeyOffLineLayer(nullptr);
      uikit::UIGraphicsEndImageContext();
      // Sizes grow with the scale and keep their fractions: 34 by 44.5 points at scale 3 gives 102
      // by 133.5.
      EXPECT_EQ(CGLayerGetSize(normal),
                CGSizeMake(c.normal.width * scale, c.normal.height * scale));
      EXPECT_EQ(CGLayerGetSize(fat), CGSizeMake(c.fat.width * scale, c.fat.height * scale));
      EXPECT_TRUE(empty) << "a copy of no layer is a transparent layer";
    }
  }
  // Outside any context no copy can be made.
  EXPECT_FALSE(IKeyboardView::newNormalKeyOffLineLayer(PadInContext()->normalKeyLayer()));
}

TEST(IKeyboardViewTest, MadeOutsideAnyContextItHasNoLayers) {
  test::Host host(320, 2);
  auto pad = std::make_shared<IKeyboardView>(CGRectMake(0, 0, 320, 216));
  EXPECT_FALSE(pad->normalKeyLayer());
  EXPECT_FALSE(pad->fatNormalKeyLayer());
  // Its keys show their titles on a transparent ground, and keep their codes.
  uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 50), false, 0);
  EXPECT_EQ(pad->innerDrawLineItem(u"W", 0, uikit::UIGraphicsGetCurrentContext(),
                                   CGRectMake(0, 0, 28, 40)),
            32);
  // Scale 0 stands for the screen's own scale, 2 here, so the 28 by 40 point key covers 56 by 80
  // pixels of the image, which is the area searched below.
  const CGImageRef image = uikit::UIGraphicsGetImageFromCurrentImageContext()->CGImage();
  uikit::UIGraphicsEndImageContext();
  // Two points in from the left edge at half height, clear of the centred title, so only a ground
  // could colour this pixel.
  EXPECT_EQ(PixelAt(image, 4, 40).alpha, 0);
  int white = 0;
  for (size_t y = 0; y < 80; ++y) {
    for (size_t x = 0; x < 56; ++x) white += Near(PixelAt(image, x, y), Pixel{255, 255, 255, 255});
  }
  EXPECT_GT(white, 20);
}

TEST(IKeyboardViewTest, KeyCodesOfBothKinds) {
  test::Host host(375, 2);
  const auto pad = PadInContext();
  struct Case {
    std::u16string title;
    int64_t normal, wide;
  };
  // A normal key looks up the whole lower-cased title, a wide key only the first byte of its UTF-8
  // form. The euro sign is therefore 78 on a normal key, while its first byte, E2, gives 0 on a
  // wide one. Q and q agree because the case is folded first.
  const Case cases[] = {
      {u"Q", 26, 26},     {u"q", 26, 26}, {u"\u20AC", 78, 0}, {u"ABC", 10, 10}, {u"", 0, 0},
      {u"\u00A3", 79, 0}, {u".", 82, 82}, {u"7", 6, 6},       {u"Z", 35, 35},   {u"\u5B8C", 0, 0},
  };
  uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 100), false, 0);
  cg::CGContext* context = uikit::UIGraphicsGetCurrentContext();
  for (const Case& c : cases) {
    SCOPED_TRACE(*foundation::Utf8(c.title));
    EXPECT_EQ(pad->innerDrawLineItem(c.title, 0, context, CGRectMake(0, 0, 34, 44.5)), c.normal);
    EXPECT_EQ(pad->innerDrawLineItem(c.title, 7, context, CGRectMake(5, 5, 34, 44.5)), c.normal)
        << "the index does not count";
    EXPECT_EQ(pad->innerFatDrawLineItem(c.title, 0, context, CGRectMake(0, 0, 44.5, 44.5)), c.wide);
  }
  // Without a context nothing is drawn, and the code is the same.
  EXPECT_EQ(pad->innerDrawLineItem(u"Q", 0, nullptr, CGRectMake(0, 0, 34, 44.5)), 26);
  // From here on there is no current context either, so the wide key below cannot even make its
  // copy. The call above still had one and only lacked a context to draw into.
  uikit::UIGraphicsEndImageContext();
  EXPECT_EQ(pad->innerFatDrawLineItem(u"ABC", 0, nullptr, CGRectMake(0, 0, 44.5, 44.5)), 10);
}

// The key's ground colour from the picture itself.
Pixel GroundOf(const std::u16string& name) {
  // Sampling the picture itself keeps the expected colour in step with the image. The point, a
  // quarter across and a third down, is taken in the picture's own pixels.
  const CGImageRef image = uikit::UIImage::imageNamed(name)->CGImage();
  return PixelAt(image, cg::CGImageGetWidth(image) / 4, cg::CGImageGetHeight(image) / 3);
}

TEST(IKeyboardViewTest, KeyStandsUprightWithItsTitleCentredAtPixelDensity) {
  test::Host host(320, 2);
  const auto pad = PadInContext();
  const Pixel ground = GroundOf(u"key_normal");
  uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 60), false, 2);
  pad->innerDrawLineItem(u"W", 0, uikit::UIGraphicsGetCurrentContext(), CGRectMake(10, 10, 28, 40));
  const CGImageRef image = uikit::UIGraphicsGetImageFromCurrentImageContext()->CGImage();
  uikit::UIGraphicsEndImageContext();

  // In pixels: the key spans x 20 to 76, y 20 to 100.
  EXPECT_TRUE(Near(PixelAt(image, 24, 30), ground)) << PixelAt(image, 24, 30);
  EXPECT_EQ(PixelAt(image, 19, 50).alpha, 0) << "nothing left of the key";
  EXPECT_EQ(PixelAt(image, 48, 101).alpha, 0) << "nothing below it";
  // The picture's darker lower edge is at the bottom: it stands upright.
  const Pixel edge = PixelAt(image, 48, 97);
  // The sample is 3 pixels above the key's bottom edge at y 100. Were the layer composited upside
  // down, the dark edge would be at the top and this sum would not fall 40 below the ground's.
  EXPECT_LT(edge.red + edge.green + edge.blue, ground.red + ground.green + ground.blue - 40)
      << edge;
  // The title's white ink lies around the middle, a point above it.
  double sumX = 0, sumY = 0;
  int ink = 0;
  for (size_t y = 20; y < 100; ++y) {
    for (size_t x = 20; x < 76; ++x) {
      // Summing the positions of the near-white pixels gives their mean position once divided by
      // the count.
      if (Near(PixelAt(image, x, y), Pixel{255, 255, 255, 255}, 30)) sumX += x, sumY += y, ++ink;
    }
  }
  // Must stop the test on failure, since the divisions below need a count above zero.
  ASSERT_GT(ink, 30);
  // The key's centre is at pixel 48, 60. The title's box is moved by half of 1 point to the right
  // and half of 2 points up, which at scale 2 is 1 and 2 pixels. The tolerances allow for the
  // glyph not filling its box evenly.
  EXPECT_NEAR(sumX / ink, 48 + 1, 3);
  EXPECT_NEAR(sumY / ink, 60 - 2, 5);
}

TEST(IKeyboardViewTest, KeyIsStretchedToItsRectangle) {
  test::Host host(320, 1);
  const auto pad = PadInContext();
  uikit::UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 90), false, 1);
  // The wide key is 38 by 40 points on this screen, so this rectangle stretches it three times
  // across and twice down. At scale 1 points and pixels are the same.
  pad->innerFatDrawLineItem(u".", 0, uikit::UIGraphicsGetCurrentContext(),
                            CGRectMake(0, 0, 114, 80));
  const CGImageRef image = uikit::UIGraphicsGetImageFromCurrentImageContext()->CGImage();
  uikit::UIGraphicsEndImageContext();
  const Pixel ground = GroundOf(u"key_fat_normal");
  // x 100 lies far beyond the unstretched 38 points and away from the small centred dot, so it
  // shows the ground only if the layer filled the rectangle.
  EXPECT_TRUE(Near(PixelAt(image, 100, 10), ground)) << "three times as wide as the key";
  EXPECT_EQ(PixelAt(image, 116, 40).alpha, 0);
}

}  // namespace
}  // namespace tastra
