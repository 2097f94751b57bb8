// The digit pads drawn as a screen shows them, at 375 points and scale 2,
// inside a keyboard area with the keyboard's background: saved as PNGs for
// people to look at, and checked by sampling pixels against the layout.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"
#include "mobile-keyboard/pad_test_support.h"
#include "platform/coregraphics/test_pixels.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace tastra {
namespace {

namespace cg = coregraphics;
using cg::CGImageRef;
using cg::testing::Near;
using cg::testing::Pixel;
using cg::testing::PixelAt;
using uikit::CGRectMake;

constexpr double kWidth = 375;
constexpr double kHeight = 252;  // the keyboard
constexpr double kStrip = 36;
constexpr double kScale = 2;

// The keyboard at the bottom of the screen: its background picture and one
// pad, placed as the container places them.
struct Keyboard {
  explicit Keyboard(std::shared_ptr<IKeyboardView> pad, bool belowStrip)
      : host(kWidth, kScale),
        area(std::make_shared<uikit::UIView>(CGRectMake(0, 667 - kHeight, kWidth, kHeight))),
        pad(std::move(pad)) {
    auto background = std::make_shared<uikit::UIImageView>(area->bounds());
    background->setImage(uikit::UIImage::imageNamed(u"kb_bg1.png"));
    area->addSubview(background);
    this->pad->setFrame(belowStrip ? CGRectMake(0, kStrip, kWidth, kHeight - kStrip)
                                   : area->bounds());
    area->addSubview(this->pad);
    host.window->addSubview(area);
  }
  CGImageRef Snapshot() { return test::Snapshot(*area); }

  test::Host host;
  std::shared_ptr<uikit::UIView> area;
  std::shared_ptr<IKeyboardView> pad;
};

std::shared_ptr<PKeyboardNumbersView> FixedPad(int32_t type) {
  auto pad = std::make_shared<PKeyboardNumbersView>(CGRectMake(0, 0, kWidth, kHeight));
  pad->setKeyboardType(type);
  return pad;
}

// A key of the layout, in the keyboard area's points, and the picture of
// its ground (none: the key shows no ground there).
struct Key {
  uikit::CGRect rect;
  std::optional<std::u16string> ground;
};

// The layout of the digit pads on a screen 375 points wide, from its
// definition: columns 105 r, 111 r and 105 r wide with r = 375 / 320, rows
// 54 points high below the 36-point strip.
std::vector<Key> Layout(bool shuffled, std::optional<std::u16string> bottomLeft) {
  const double r = kWidth / 320, c = 105 * r, m = 111 * r, h = 54;
  const double x[] = {0, c, c + m}, w[] = {c, m, c};
  std::vector<Key> keys;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      keys.push_back({CGRectMake(x[col], kStrip + row * h, w[col], h),
                      u"key_num_column_" + std::u16string(1, static_cast<char16_t>(u'1' + col))});
    }
  }
  const double last = kStrip + 3 * h;
  keys.push_back(
      {CGRectMake(0, last, c, h),
       shuffled ? std::optional<std::u16string>(u"key_num_column_1_last_row") : bottomLeft});
  keys.push_back({CGRectMake(c, last, m, h), u"key_num_column_2_last_row"});
  keys.push_back({CGRectMake(c + m, last, c, h), u"key_num_column_3_last_row"});
  // The fixed pads' done key in the strip is transparent until pressed.
  if (!shuffled) keys.push_back({CGRectMake(256 * r, 0, 64 * r, kStrip), std::nullopt});
  return keys;
}

Pixel At(const CGImageRef& image, double x, double y) {
  return PixelAt(image, static_cast<size_t>(x * kScale), static_cast<size_t>(y * kScale));
}

// The colour of a picture at a point given as fractions of its size.
Pixel PictureAt(const std::u16string& name, double fx, double fy) {
  const CGImageRef image = uikit::UIImage::imageNamed(name)->CGImage();
  return PixelAt(image, static_cast<size_t>(cg::CGImageGetWidth(image) * fx),
                 static_cast<size_t>(cg::CGImageGetHeight(image) * fy));
}

// Every key shows its ground inside its rectangle (away from the title and
// caption in its middle) and the keyboard's background just inside its
// left and top edges, where the key pictures leave a margin.
void ExpectLayout(const CGImageRef& image, const std::vector<Key>& keys) {
  const Pixel background = PictureAt(u"kb_bg1.png", 0.5, 0.5);
  for (const Key& key : keys) {
    const uikit::CGRect& r = key.rect;
    SCOPED_TRACE(testing::Message() << "key at " << r);
    const Pixel inside =
        At(image, r.origin.x + 0.15 * r.size.width, r.origin.y + 0.3 * r.size.height);
    const Pixel expected = key.ground ? PictureAt(*key.ground, 0.15, 0.3) : background;
    EXPECT_TRUE(Near(inside, expected)) << inside << " instead of " << expected;
    const Pixel left = At(image, r.origin.x + 0.5, r.origin.y + r.size.height / 2);
    const Pixel top = At(image, r.origin.x + r.size.width / 2, r.origin.y + 0.5);
    EXPECT_TRUE(Near(left, background)) << "left margin " << left;
    EXPECT_TRUE(Near(top, background)) << "top margin " << top;
  }
}

TEST(PadRenderingTest, ShuffledPad) {
  Keyboard keyboard(std::make_shared<SKeyboardNumbersView>(uikit::CGRectZero), true);
  const CGImageRef image = keyboard.Snapshot();
  ASSERT_EQ(cg::CGImageGetWidth(image), 750u);
  ASSERT_EQ(cg::CGImageGetHeight(image), 504u);
  test::SavePng(image, "digit-pad-shuffled");
  ExpectLayout(image, Layout(true, std::nullopt));
  EXPECT_TRUE(Near(At(image, 20, 18), PictureAt(u"kb_bg1.png", 0.5, 0.5))) << "the strip is bare";
}

TEST(PadRenderingTest, FixedPads) {
  struct Case {
    int32_t type;
    const char* name;
    std::optional<std::u16string> bottomLeft;
  };
  const Case cases[] = {
      {3, "money", u"key_num_column_1_last_row"},
      {4, "identity", u"key_num_column_1_last_row"},
      {5, "account", u"key_num_column_1_last_row"},
      {6, "new-login", u"key_num_column_1_last_row"},
      {0, "no-type", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard keyboard(FixedPad(c.type), false);
    const CGImageRef image = keyboard.Snapshot();
    test::SavePng(image, std::string("digit-pad-") + c.name);
    ExpectLayout(image, Layout(false, c.bottomLeft));
  }
}

TEST(PadRenderingTest, PressedKeyShowsItsPressedPicture) {
  Keyboard keyboard(FixedPad(3), false);
  uikit::Finger finger(keyboard.host.window);
  keyboard.host.window->displayIfNeeded();
  uikit::UIButton* five = test::ButtonTitled(*keyboard.pad, u"5");
  ASSERT_TRUE(five);
  finger.down(test::CentreInWindow(*five));
  const CGImageRef pressed = keyboard.Snapshot();
  test::SavePng(pressed, "digit-pad-money-pressed-5");
  std::vector<Key> keys = Layout(false, u"key_num_column_1_last_row");
  keys[4].ground = u"key_num_column_2_pressed";  // 5: second row, middle
  ExpectLayout(pressed, keys);
  finger.up();
  ExpectLayout(keyboard.Snapshot(), Layout(false, u"key_num_column_1_last_row"));
}

// The number of failures the layout check reports for the picture.
size_t LayoutFailures(const CGImageRef& image) {
  ::testing::TestPartResultArray failures;
  ::testing::ScopedFakeTestPartResultReporter reporter(
      ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
  ExpectLayout(image, Layout(false, u"key_num_column_1_last_row"));
  return static_cast<size_t>(failures.size());
}

TEST(PadRenderingTest, LayoutCheckCatchesMisplacedAndMissingKeys) {
  Keyboard keyboard(FixedPad(3), false);
  EXPECT_EQ(LayoutFailures(keyboard.Snapshot()), 0u);
  keyboard.pad->setFrame(CGRectMake(4, 0, kWidth, kHeight));
  EXPECT_GT(LayoutFailures(keyboard.Snapshot()), 0u) << "4 points to the right";
  keyboard.pad->setFrame(CGRectMake(0, -3, kWidth, kHeight));
  EXPECT_GT(LayoutFailures(keyboard.Snapshot()), 0u) << "3 points up";
  keyboard.pad->setHidden(true);
  EXPECT_GE(LayoutFailures(keyboard.Snapshot()), 12u) << "no keys drawn: every ground missing";
}

}  // namespace
}  // namespace tastra
