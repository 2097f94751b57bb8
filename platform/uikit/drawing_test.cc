/*
 * Draws views, images and text into bitmaps and checks single pixels of the result. Most render
 * tests build a window, let Snapshot run the display pass and draw the tree at a given scale, and
 * then look up pixels, so positions in points are multiplied by that scale. HalfFill counts its
 * draw passes, which shows when a view is drawn again and when its last drawing is used. The
 * screen's scale, the resource path and the stack of graphics contexts are shared by the whole
 * process, so each begun context has to be ended again.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "platform/coregraphics/context.h"
#include "platform/coregraphics/testing/test_pixels.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/button.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/string_drawing.h"
#include "platform/uikit/window.h"

namespace uikit {
namespace {

namespace cg = coregraphics;
using cg::testing::Near;
using cg::testing::Pixel;
using cg::testing::PixelAt;

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kGrey{128, 128, 128, 255};
// All components zero, alpha too: a pixel on which nothing was drawn.
const Pixel kClear{};

// An image of `width` by `height` pixels, red in its upper half, blue below.
CGImageRef RedOverBlue(size_t width, size_t height) {
  auto context = cg::CGBitmapContextCreate(width, height);
  cg::CGContextSetFillColorWithColor(context.get(), cg::CGColor{0, 0, 1, 1});
  // In a bare bitmap context y grows upward, so the rectangle at y 0 is the lower half of the
  // image.
  cg::CGContextFillRect(context.get(), CGRectMake(0, 0, width, height / 2.0));
  cg::CGContextSetFillColorWithColor(context.get(), cg::CGColor{1, 0, 0, 1});
  cg::CGContextFillRect(context.get(), CGRectMake(0, height / 2.0, width, height / 2.0));
  return cg::CGBitmapContextCreateImage(context.get());
}

// The view's tree drawn at `scale` after the display pass.
CGImageRef Snapshot(UIView& view, CGFloat scale) {
  // Not opaque, so whatever no view covers stays clear in the snapshot.
  UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, scale);
  // The second argument asks for the display pass first; without it a view would show its last
  // drawing.
  EXPECT_TRUE(view.drawViewHierarchyInRect(view.bounds(), true));
  std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image ? image->CGImage() : nullptr;
}

// A view that fills the upper half of its bounds and counts its draw passes.
class HalfFill : public UIView {
 public:
  using UIView::UIView;
  int passes = 0;
  void drawRect(CGRect rect) override {
    ++passes;
    cg::CGContext* context = UIGraphicsGetCurrentContext();
    cg::CGContextSetFillColorWithColor(context, cg::CGColor{1, 0, 0, 1});
    // In a view's context y grows downward, so the rectangle at y 0 is the upper half. The lower
    // half is left clear and lets the superview through.
    cg::CGContextFillRect(context, CGRectMake(0, 0, rect.size.width, rect.size.height / 2));
  }
};

TEST(GraphicsTest, ImageContextsStackAndEnd) {
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
  // At scale 2 this makes 10 * 2 = 20 by 5.5 * 2 = 11 pixels, so half a point still comes out as a
  // whole pixel.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5.5), false, 2);
  cg::CGContext* outer = UIGraphicsGetCurrentContext();
  ASSERT_NE(outer, nullptr);
  auto other = cg::CGBitmapContextCreate(1, 1);
  UIGraphicsPushContext(other.get());
  EXPECT_EQ(UIGraphicsGetCurrentContext(), other.get());
  EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr) << "not an image context";
  // With the pushed context gone, the image context below is current again and can give its image.
  UIGraphicsPopContext();
  const std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  ASSERT_TRUE(image);
  EXPECT_EQ(cg::CGImageGetWidth(image->CGImage()), 20u);
  EXPECT_EQ(cg::CGImageGetHeight(image->CGImage()), 11u);
  EXPECT_EQ(image->scale(), 2);
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

  // A size without area gives no current context, but the begin is still paired with an end, which
  // must leave the stack empty.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 10), false, 1);
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "no area, no context";
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(GraphicsTest, ImageContextDrawsInPointsWithYDownward) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 10), false, 3);
  cg::CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), cg::CGColor{1, 0, 0, 1});
  // Two points at scale 3 are the pixel rows 0 to 5. Row 5 must be red and row 6 clear, which pins
  // down both the scale and the direction of y.
  cg::CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 2));
  const CGImageRef image = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
  UIGraphicsEndImageContext();
  EXPECT_TRUE(Near(PixelAt(image, 15, 5), kRed));
  EXPECT_TRUE(Near(PixelAt(image, 15, 6), kClear));
}

// A resource folder of the test's own.
class ImageNamedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that go on at the same time out of each other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("uikit-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    foundation::Bundle::mainBundle().setResourcePath(folder_.string());
  }
  void TearDown() override {
    // The bundle and the screen outlive the test, so both are set back, or later tests would look
    // for pictures in a removed folder.
    foundation::Bundle::mainBundle().setResourcePath("");
    std::filesystem::remove_all(folder_);
    UIScreen::mainScreen().setScale(std::nullopt);
  }
  void Write(const std::string& name, const CGImageRef& image) {
    const auto bytes = cg::CGImageCreatePNGData(image);
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
  }
  std::filesystem::path folder_;
};

TEST_F(ImageNamedTest, FindsPngsByNameAndScale) {
  Write("key.png", RedOverBlue(20, 10));
  // Twice the pixels of the plain file, so at scale 2 it has the same 20 by 10 points.
  Write("key@2x.png", RedOverBlue(40, 20));
  Write("bg.png", RedOverBlue(4, 4));
  Write("bg@3x.png", RedOverBlue(12, 12));
  std::ofstream(folder_ / "broken.png") << "not a picture";

  UIScreen::mainScreen().setScale(1);
  const auto key = UIImage::imageNamed(u"key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->scale(), 1);
  EXPECT_EQ(key->size(), CGSizeMake(20, 10));
  // The same object and not just an equal picture: the comparison is of pointers.
  EXPECT_EQ(UIImage::imageNamed(u"key"), key) << "decoded once";

  UIScreen::mainScreen().setScale(2);
  const auto sharp = UIImage::imageNamed(u"key");
  ASSERT_TRUE(sharp);
  EXPECT_EQ(sharp->scale(), 2);
  EXPECT_EQ(sharp->size(), CGSizeMake(20, 10)) << "the same size in points";
  // The name may carry its extension. For bg there is only a plain and an @3x file, so at scale 2
  // the plain one is taken, with scale 1.
  const auto bg = UIImage::imageNamed(u"bg.png");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->scale(), 1) << "no @2x file: the plain one";

  UIScreen::mainScreen().setScale(3);
  EXPECT_EQ(UIImage::imageNamed(u"bg.png")->scale(), 3);
  EXPECT_EQ(UIImage::imageNamed(u"missing"), nullptr);
  // A file that is there but cannot be decoded gives the same null as a missing one.
  EXPECT_EQ(UIImage::imageNamed(u"broken"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(u""), nullptr);
}

// A picture is kept only while the folder and the scale stay: once a
// picture is looked for elsewhere, those of the folder before are let go.
TEST_F(ImageNamedTest, LetGoOnceAnotherFolderIsInUse) {
  UIScreen::mainScreen().setScale(1);
  Write("key.png", RedOverBlue(20, 10));
  // Held weakly, so that only what imageNamed keeps can hold the picture alive.
  std::weak_ptr<UIImage> key = UIImage::imageNamed(u"key");
  ASSERT_FALSE(key.expired()) << "kept while the folder stays";
  // This folder does not exist. The lookup that fails there is already enough to let go of the
  // picture kept before.
  foundation::Bundle::mainBundle().setResourcePath((folder_ / "elsewhere").string());
  EXPECT_EQ(UIImage::imageNamed(u"key"), nullptr);
  EXPECT_TRUE(key.expired());
}

TEST(RenderTest, ViewsDrawUprightOverTheirSuperviewsInOrder) {
  UIScreen::mainScreen().setScale(2);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 40, 40));
  window->setBackgroundColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1));
  window->makeKeyAndVisible();
  auto half = std::make_shared<HalfFill>(CGRectMake(0, 0, 20, 20));
  auto picture = std::make_shared<UIImageView>(UIImage::imageWithCGImage(RedOverBlue(8, 8), 1));
  picture->setFrame(CGRectMake(20, 20, 20, 20));
  window->addSubview(half);
  window->addSubview(picture);

  // At scale 2 the window is 80 by 80 pixels. The half-filled view takes the upper left 40 by 40,
  // red down to row 20. The picture takes the lower right 40 by 40, its 8 by 8 pixels stretched to
  // red in rows 40 to 59 and blue below.
  const CGImageRef image = Snapshot(*window, 2);
  ASSERT_EQ(cg::CGImageGetWidth(image), 80u);
  EXPECT_TRUE(Near(PixelAt(image, 20, 5), kRed)) << "upper half of the drawn view";
  EXPECT_TRUE(Near(PixelAt(image, 20, 30), kGrey)) << "its lower half shows the window";
  EXPECT_TRUE(Near(PixelAt(image, 60, 45), kRed)) << "the picture stands upright";
  EXPECT_TRUE(Near(PixelAt(image, 60, 75), kBlue));
  EXPECT_TRUE(Near(PixelAt(image, 60, 20), kGrey));

  // Alpha, clipping and hiding.
  half->setAlpha(0.5);
  // In the picture's coordinates, so it reaches 30 points past the right edge and 20 past the
  // bottom, and clipping cuts it there.
  auto overflow = std::make_shared<HalfFill>(CGRectMake(10, 0, 40, 40));
  picture->addSubview(overflow);
  picture->setClipsToBounds(true);
  const CGImageRef second = Snapshot(*window, 2);
  // Half of red over the window's grey: red is (255 + 128) / 2, about 191, while green and blue
  // are 128 / 2 = 64. The tolerance of 3 allows for rounding.
  EXPECT_TRUE(Near(PixelAt(second, 20, 5), Pixel{191, 64, 64, 255}, 3)) << PixelAt(second, 20, 5);
  EXPECT_TRUE(Near(PixelAt(second, 70, 50), kRed)) << "the overflow inside the picture";
  EXPECT_TRUE(Near(PixelAt(second, 70, 20), kGrey)) << "but not outside it";
  picture->setHidden(true);
  // Hiding takes the subviews along: both the picture and the overflow would cover this pixel.
  EXPECT_TRUE(Near(PixelAt(Snapshot(*window, 2), 60, 75), kGrey));
}

TEST(RenderTest, DrawPassesComeFromTheDisplayPassOnly) {
  UIScreen::mainScreen().setScale(1);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 40, 40));
  window->makeKeyAndVisible();
  auto view = std::make_shared<HalfFill>(CGRectMake(0, 0, 20, 20));
  window->addSubview(view);
  EXPECT_EQ(view->passes, 0) << "made, not yet displayed";
  window->displayIfNeeded();
  // The second pass finds nothing marked, and neither does the one that Snapshot asks for, so the
  // count stays at one.
  window->displayIfNeeded();
  Snapshot(*window, 1);
  EXPECT_EQ(view->passes, 1);
  view->setNeedsDisplay();
  window->displayIfNeeded();
  EXPECT_EQ(view->passes, 2);
  // A move needs no new drawing, since the size and with it the contents stay the same. The wider
  // frame further down does need one.
  view->setFrame(CGRectMake(5, 5, 20, 20));
  window->displayIfNeeded();
  EXPECT_EQ(view->passes, 2) << "moved, not resized";
  view->setFrame(CGRectMake(5, 5, 30, 20));
  window->displayIfNeeded();
  EXPECT_EQ(view->passes, 3);
  // Taken out and put back, a view keeps its drawing.
  view->removeFromSuperview();
  window->addSubview(view);
  window->displayIfNeeded();
  EXPECT_EQ(view->passes, 3);
  // Without the display pass the drawing shown is the last one.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 40), false, 1);
  // Marked for display, but drawn with the flag off, so the mark alone must not cause a draw pass.
  view->setNeedsDisplay();
  window->drawViewHierarchyInRect(window->bounds(), false);
  UIGraphicsEndImageContext();
  EXPECT_EQ(view->passes, 3);
  EXPECT_FALSE(window->drawViewHierarchyInRect(window->bounds(), true)) << "no context";
}

// A view whose draw pass replaces its subviews, as the digit pads do.
class Rebuilder : public UIView {
 public:
  using UIView::UIView;
  void drawRect(CGRect) override {
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    auto child = std::make_shared<HalfFill>(CGRectMake(0, 0, 10, 10));
    addSubview(child);
    last = child;
  }
  // Weak, so the tree is the only owner of the child and the test can see when it goes.
  std::weak_ptr<HalfFill> last;
};

TEST(RenderTest, SubviewsAddedByADrawPassAreDisplayedInTheSamePass) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 40, 40));
  window->makeKeyAndVisible();
  auto pad = std::make_shared<Rebuilder>(CGRectMake(0, 0, 40, 40));
  window->addSubview(pad);
  // The pad's draw pass adds a child while the display pass is under way. The child must still be
  // drawn in this very pass, as no second call follows.
  window->displayIfNeeded();
  auto first = pad->last;
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(first.lock()->passes, 1);
  pad->setNeedsDisplay();
  window->displayIfNeeded();
  EXPECT_TRUE(first.expired()) << "the old child went with the pass";
  EXPECT_EQ(pad->last.lock()->passes, 1);
}

TEST(TextTest, MeasuredInWholePoints) {
  const CGSize a20 = UIStringDrawing::sizeWithFont(u"ABC", UIFont::systemFontOfSize(20));
  const CGSize a24 = UIStringDrawing::sizeWithFont(u"ABC", UIFont::boldSystemFontOfSize(24));
  // A width equal to its own floor is a whole number.
  EXPECT_EQ(a20.width, std::floor(a20.width));
  EXPECT_EQ(a20.height, std::floor(a20.height));
  EXPECT_GT(a24.width, a20.width);
  EXPECT_GT(a24.height, a20.height);
  // Empty text has no height either, not the height of one line.
  EXPECT_EQ(UIStringDrawing::sizeWithFont(u"", UIFont::systemFontOfSize(20)), CGSizeMake(0, 0));
}

TEST(TextTest, LabelDrawsItsTextCentred) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 200, 60));
  window->setBackgroundColor(UIColor::blackColor());
  window->makeKeyAndVisible();
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 200, 60));
  label->setText(u"\u5B8C \u6210");
  label->setFont(UIFont::systemFontOfSize(20));
  label->setTextColor(UIColor::whiteColor());
  label->setTextAlignment(NSTextAlignment::kCenter);
  window->addSubview(label);
  const CGImageRef image = Snapshot(*window, 1);
  // The bounds start crossed over, left at 200 and right at 0, so if no bright pixel is found the
  // check left < right fails.
  size_t left = 200, right = 0, top = 60, bottom = 0;
  for (size_t y = 0; y < 60; ++y) {
    for (size_t x = 0; x < 200; ++x) {
      // White text on black: any channel above 128 marks a pixel that is more than half covered by
      // a glyph.
      if (PixelAt(image, x, y).red > 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_LT(left, right);
  // The bounds are those of the ink, which is not exactly centred within the measured text, hence
  // the tolerance; it is wider for the height.
  EXPECT_NEAR((left + right) / 2.0, 100, 3);
  EXPECT_NEAR((top + bottom) / 2.0, 30, 4);
  EXPECT_GT(right - left, 40u) << "two characters and a space at 20 points";
}

// A label that draws a red band of its own over its text.
class MarkedLabel : public UILabel {
 public:
  using UILabel::UILabel;
  void drawRect(CGRect rect) override {
    // The text comes first, so that the band lies over it.
    UILabel::drawRect(rect);
    cg::CGContext* context = UIGraphicsGetCurrentContext();
    cg::CGContextSetFillColorWithColor(context, cg::CGColor{1, 0, 0, 1});
    cg::CGContextFillRect(context, CGRectMake(0, 0, rect.size.width, 4));
  }
};

// Every view here is new but has the same size as those before it. A drawing kept from an earlier
// view must not stand in for one whose text, colour, class or picture differs.
TEST(RenderTest, ViewsMadeAgainDrawWhatTheyShowNow) {
  UIScreen::mainScreen().setScale(2);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 60, 40));
  window->makeKeyAndVisible();
  auto show = [&](std::shared_ptr<UIView> view) {
    while (!window->subviews().empty()) window->subviews().back()->removeFromSuperview();
    // The same frame for each view leaves only the contents to tell them apart.
    view->setFrame(CGRectMake(0, 0, 60, 40));
    window->addSubview(view);
    return Snapshot(*window, 2);
  };
  auto label = [](const char16_t* text, UIColor colour) {
    auto l = std::make_shared<UILabel>();
    l->setText(text);
    l->setTextColor(colour);
    l->setFont(UIFont::boldSystemFontOfSize(30));
    l->setTextAlignment(NSTextAlignment::kCenter);
    return l;
  };
  const UIColor blue = UIColor::colorWithRed(0, 0, 1, 1);
  const CGImageRef first = show(label(u"I", blue));
  const CGImageRef again = show(label(u"I", blue));
  const CGImageRef other = show(label(u"-", blue));
  const CGImageRef green = show(label(u"I", UIColor::colorWithRed(0, 1, 0, 1)));
  // The label is centred in 60 by 40 points, so at scale 2 the middle of the letter falls on pixel
  // 60, 40.
  EXPECT_TRUE(Near(PixelAt(first, 60, 40), kBlue)) << "the stroke of the I";
  EXPECT_TRUE(Near(PixelAt(again, 60, 40), kBlue));
  // No tolerance: the same text in the same colour must give the very same pixel.
  EXPECT_TRUE(Near(PixelAt(again, 60, 20), PixelAt(first, 60, 20), 0));
  EXPECT_TRUE(Near(PixelAt(other, 60, 20), kClear)) << "another text";
  EXPECT_TRUE(Near(PixelAt(green, 60, 40), Pixel{0, 255, 0, 255})) << "another colour";

  // A label of a class of its own draws its own way.
  auto marked = std::make_shared<MarkedLabel>();
  marked->setText(u"I");
  marked->setTextColor(blue);
  marked->setFont(UIFont::boldSystemFontOfSize(30));
  marked->setTextAlignment(NSTextAlignment::kCenter);
  // Pixel 4, 2 is point 2, 1: inside the band of 4 points and left of the centred letter. Plain
  // label drawing would leave it clear.
  EXPECT_TRUE(Near(PixelAt(show(marked), 4, 2), kRed));

  // Image views show their own pictures.
  const auto redBlue = UIImage::imageWithCGImage(RedOverBlue(6, 4), 1);
  // The 6 by 4 picture is stretched to 120 by 80 pixels, with the colours meeting at row 40.
  EXPECT_TRUE(Near(PixelAt(show(std::make_shared<UIImageView>(redBlue)), 60, 10), kRed));
  EXPECT_TRUE(Near(PixelAt(show(std::make_shared<UIImageView>(redBlue)), 60, 70), kBlue));
  auto flipped = cg::CGBitmapContextCreate(6, 4);
  cg::CGContextSetFillColorWithColor(flipped.get(), cg::CGColor{0, 0, 1, 1});
  // With y upward this is the upper half. The size equals that of the picture before, so only the
  // contents differ.
  cg::CGContextFillRect(flipped.get(), CGRectMake(0, 2, 6, 2));
  const auto blueAbove =
      UIImage::imageWithCGImage(cg::CGBitmapContextCreateImage(flipped.get()), 1);
  EXPECT_TRUE(Near(PixelAt(show(std::make_shared<UIImageView>(blueAbove)), 60, 10), kBlue));
}

// The pixels of a view too large to keep are not kept, and those kept
// before stay: an image view's picture lives on with its view's pixels.
TEST(RenderTest, PixelsTooLargeToKeepLeaveThoseKeptBefore) {
  // At scale 1 points and pixels are the same, so the sizes below count pixels directly.
  UIScreen::mainScreen().setScale(1);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 60, 40));
  window->makeKeyAndVisible();
  auto image = UIImage::imageWithCGImage(RedOverBlue(6, 4), 1);
  const std::weak_ptr<UIImage> kept = image;
  // The image is moved into the view, so the test itself keeps only the weak reference.
  auto small = std::make_shared<UIImageView>(std::move(image));
  window->addSubview(small);
  window->displayIfNeeded();
  small->removeFromSuperview();
  // The view is gone from the tree and from the test, so the picture can now live on only through
  // the kept pixels.
  small.reset();
  ASSERT_FALSE(kept.expired()) << "kept with the pixels of its view";

  // 2100 by 2100 pixels, more than all kept pixels together may take.
  auto large = std::make_shared<UIImageView>(CGRectMake(0, 0, 2100, 2100));
  large->setImage(UIImage::imageWithCGImage(RedOverBlue(6, 4), 1));
  window->addSubview(large);
  window->displayIfNeeded();
  // Displaying the large view must not push out the earlier pixels to make room that would not
  // suffice anyway.
  EXPECT_FALSE(kept.expired());
  UIScreen::mainScreen().setScale(std::nullopt);
}

TEST(RenderTest, WindowSavedAsPng) {
  UIScreen::mainScreen().setScale(2);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 160, 60));
  window->setBackgroundColor(UIColor::colorWithRed(0.12, 0.15, 0.19, 1));
  window->makeKeyAndVisible();
  auto button = std::make_shared<UIButton>(CGRectMake(10, 10, 140, 40));
  button->setBackgroundColor(UIColor::colorWithRed(0.3, 0.36, 0.44, 1));
  button->setTitle(u"\u5207\u6362 ABC \u20AC", UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
  window->addSubview(button);

  // Scale 0 stands for the screen's own scale, set to 2 above, so the 160 points of width become
  // the 320 pixels checked after decoding.
  UIGraphicsBeginImageContextWithOptions(window->bounds().size, false, 0);
  window->drawViewHierarchyInRect(window->bounds(), true);
  const auto png = UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
  UIGraphicsEndImageContext();
  ASSERT_TRUE(png);
  const std::string path = std::string(TEST_OUTPUT_DIR) + "/uikit-button.png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const CGImageRef back = cg::CGImageCreateWithPNGData(*png);
  EXPECT_EQ(cg::CGImageGetWidth(back), 320u);
  // No image gives no data, not an empty file.
  EXPECT_EQ(UIImagePNGRepresentation(nullptr), std::nullopt);
}

}  // namespace
}  // namespace uikit
