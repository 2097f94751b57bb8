// The digit pads drawn as a screen shows them, at 375 points and scale 2,
// inside a keyboard area with the keyboard's background: saved as PNGs for
// people to look at, and checked by sampling pixels against the layout.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/coregraphics/testing/test_pixels.h"
#include "platform/foundation/range.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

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

// The pad of that class, made inside an image context once the screen is
// set, so that it has its key layers.
template <class Pad>
struct Made {};

// The keyboard at the bottom of the screen: its background picture and one
// pad, placed as the container places them.
struct Keyboard {
  explicit Keyboard(std::shared_ptr<IKeyboardView> pad, bool belowStrip)
      : host(kWidth, kScale), area(Area()), pad(std::move(pad)) {
    Place(belowStrip);
  }
  template <class Pad>
  Keyboard(Made<Pad>, bool belowStrip)
      : host(kWidth, kScale), area(Area()), pad(test::MakePad<Pad>(uikit::CGRectZero)) {
    Place(belowStrip);
  }
  static std::shared_ptr<uikit::UIView> Area() {
    return std::make_shared<uikit::UIView>(CGRectMake(0, 667 - kHeight, kWidth, kHeight));
  }
  void Place(bool belowStrip) {
    auto background = std::make_shared<uikit::UIImageView>(area->bounds());
    background->setImage(uikit::UIImage::imageNamed(u"kb_bg1.png"));
    area->addSubview(background);
    pad->setFrame(belowStrip ? CGRectMake(0, kStrip, kWidth, kHeight - kStrip) : area->bounds());
    area->addSubview(pad);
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

// The number of failures a check reports.
template <class Check>
size_t Failures(const Check& check) {
  ::testing::TestPartResultArray failures;
  ::testing::ScopedFakeTestPartResultReporter reporter(
      ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
  check();
  return static_cast<size_t>(failures.size());
}

// The key shows its ground inside its rectangle, away from the title and
// caption in its middle; a key without a ground shows the background.
void ExpectGround(const CGImageRef& image, const Key& key, const Pixel& background) {
  const uikit::CGRect& r = key.rect;
  const Pixel inside =
      At(image, r.origin.x + 0.15 * r.size.width, r.origin.y + 0.3 * r.size.height);
  const Pixel expected = key.ground ? PictureAt(*key.ground, 0.15, 0.3) : background;
  EXPECT_TRUE(Near(inside, expected)) << inside << " instead of " << expected;
}

int Sum(const Pixel& p) { return p.red + p.green + p.blue; }

// The light ink of the key's digit, caption or icon lies wholly on the
// key's ground: none of it on the darker lower edge, in the margins or
// beyond the picture. Ink is what is clearly lighter than the ground; where
// it stands, the key's picture, stretched over the key, must show its
// ground colour.
void ExpectInkOnGround(const CGImageRef& image, const Key& key) {
  if (!key.ground) return;
  const CGImageRef picture = uikit::UIImage::imageNamed(*key.ground)->CGImage();
  const size_t width = cg::CGImageGetWidth(picture), height = cg::CGImageGetHeight(picture);
  const Pixel ground = PictureAt(*key.ground, 0.15, 0.3);
  const uikit::CGRect& r = key.rect;
  int off = 0;
  uikit::CGPoint first{};
  for (double y = std::ceil(r.origin.y * kScale); y < (r.origin.y + r.size.height) * kScale; ++y) {
    for (double x = std::ceil(r.origin.x * kScale); x < (r.origin.x + r.size.width) * kScale; ++x) {
      if (Sum(PixelAt(image, static_cast<size_t>(x), static_cast<size_t>(y))) <= Sum(ground) + 40) {
        continue;
      }
      const double fx = ((x + 0.5) / kScale - r.origin.x) / r.size.width;
      const double fy = ((y + 0.5) / kScale - r.origin.y) / r.size.height;
      const Pixel under =
          PixelAt(picture, static_cast<size_t>(fx * width), static_cast<size_t>(fy * height));
      if (Near(under, ground)) continue;
      if (off++ == 0) first = uikit::CGPointMake(x / kScale, y / kScale);
    }
  }
  EXPECT_EQ(off, 0) << "pixels of ink off the ground, the first at " << first.x << ", " << first.y;
}

// Every key shows its ground and the keyboard's background just inside its
// left and top edges, where the key pictures leave a margin, and its ink
// on its ground.
void ExpectLayout(const CGImageRef& image, const std::vector<Key>& keys) {
  const Pixel background = PictureAt(u"kb_bg1.png", 0.5, 0.5);
  for (const Key& key : keys) {
    const uikit::CGRect& r = key.rect;
    SCOPED_TRACE(testing::Message() << "key at " << r);
    ExpectGround(image, key, background);
    ExpectInkOnGround(image, key);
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
  return Failures([&] { ExpectLayout(image, Layout(false, u"key_num_column_1_last_row")); });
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

TEST(PadRenderingTest, LayoutCheckCatchesACaptionOffItsKey) {
  Keyboard keyboard(FixedPad(3), false);
  keyboard.host.window->displayIfNeeded();
  EXPECT_EQ(LayoutFailures(keyboard.Snapshot()), 0u);
  uikit::UIButton* five = test::ButtonTitled(*keyboard.pad, u"5");
  ASSERT_TRUE(five);
  uikit::UIView* caption = five->subviews().back().get();
  ASSERT_EQ(static_cast<uikit::UILabel*>(caption)->text(), u"JKL");
  const uikit::CGRect band = caption->frame();
  caption->setFrame(
      CGRectMake(band.origin.x, band.origin.y + 3, band.size.width, band.size.height));
  EXPECT_GT(LayoutFailures(keyboard.Snapshot()), 0u) << "\"JKL\" 3 points lower";
}

// WCAG's relative luminance of a colour, and the contrast of two.
double Luminance(double red, double green, double blue) {
  auto linear = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST(PadRenderingTest, CaptionsReadOnPressedKeys) {
  Keyboard keyboard(std::make_shared<SKeyboardNumbersView>(uikit::CGRectZero), true);
  keyboard.host.window->displayIfNeeded();
  uikit::UIButton* key = test::ButtonTitled(*keyboard.pad, u"2");
  ASSERT_TRUE(key);
  const auto* caption = static_cast<uikit::UILabel*>(key->subviews().back().get());
  ASSERT_EQ(caption->text(), u"ABC");
  const coregraphics::CGColor ink = caption->textColor().CGColor();
  const double inkLuminance = Luminance(ink.red, ink.green, ink.blue);
  // The shuffled pad puts a captioned digit on any key but the last row's
  // outer ones.
  for (const char16_t* name : {u"key_num_column_1_pressed", u"key_num_column_2_pressed",
                               u"key_num_column_3_pressed", u"key_num_column_2_last_row_pressed"}) {
    const Pixel ground = PictureAt(name, 0.5, 0.3);
    const double contrast = Contrast(
        inkLuminance, Luminance(ground.red / 255.0, ground.green / 255.0, ground.blue / 255.0));
    EXPECT_GE(contrast, 4.5) << *foundation::Utf8(name);
  }
}

// The keys of a pad that draws its character keys, in the keyboard area's
// points: each drawn key from the pad's record of its layout, then each
// button, with the picture of its ground.
std::vector<Key> DrawnLayout(const IKeyboardView& pad) {
  std::vector<Key> keys;
  const uikit::CGPoint origin = pad.frame().origin;
  auto add = [&](uikit::CGRect r, std::optional<std::u16string> ground) {
    keys.push_back(
        {CGRectMake(origin.x + r.origin.x, origin.y + r.origin.y, r.size.width, r.size.height),
         std::move(ground)});
  };
  if (const auto* symbols = dynamic_cast<const SymbolPad*>(&pad)) {
    const InnerMultimap& map = *symbols->tagToRect();
    for (size_t i = 0; i < map.values().size(); ++i) {
      const bool wide = foundation::NSLocationInRange(static_cast<uint64_t>(map.keys()[i]),
                                                      symbols->wideKeyRange());
      add(map.values()[i], wide ? u"key_fat_normal" : u"key_normal");
    }
  } else if (const auto* letters = dynamic_cast<const LetterPad*>(&pad)) {
    for (const auto& entry : letters->rectToTag()) add(entry.first, u"key_normal");
  }
  for (const uikit::UIButton* button : test::Buttons(pad)) {
    // The done key in the strip has no ground until pressed.
    const auto ground = button->currentBackgroundImage();
    std::optional<std::u16string> name;
    for (const char16_t* n :
         {u"key_fat_normal", u"key_fat_bg_blue", u"key_mood_normal", u"key_space_normal"}) {
      if (ground == uikit::UIImage::imageNamed(n)) name = n;
    }
    EXPECT_TRUE(name || !ground) << "a ground of the keyboard's pictures";
    add(button->frame(), name);
  }
  return keys;
}

// Every key shows its ground, and a key with a ground the keyboard's
// background in the gaps just left and right of it and just above it.
void ExpectDrawnLayout(const CGImageRef& image, const std::vector<Key>& keys) {
  const Pixel background = PictureAt(u"kb_bg1.png", 0.5, 0.5);
  for (const Key& key : keys) {
    const uikit::CGRect& r = key.rect;
    SCOPED_TRACE(testing::Message() << "key at " << r);
    ExpectGround(image, key, background);
    if (!key.ground) continue;
    const double middle = r.origin.y + r.size.height / 2;
    const Pixel left = At(image, r.origin.x - 1, middle);
    const Pixel right = At(image, r.origin.x + r.size.width + 1, middle);
    const Pixel top = At(image, r.origin.x + r.size.width / 2, r.origin.y - 1);
    EXPECT_TRUE(Near(left, background)) << "left of it " << left;
    EXPECT_TRUE(Near(right, background)) << "right of it " << right;
    EXPECT_TRUE(Near(top, background)) << "above it " << top;
  }
}

// The number of failures the check reports.
size_t DrawnLayoutFailures(const CGImageRef& image, const std::vector<Key>& keys) {
  return Failures([&] { ExpectDrawnLayout(image, keys); });
}

// A pad that draws its character keys as the screen shows it, saved as
// `name`, and the layout it records, checked in the picture.
struct Shown {
  CGImageRef image;
  std::vector<Key> keys;
};
Shown ShowDrawnPad(Keyboard& keyboard, const std::string& name) {
  const CGImageRef image = keyboard.Snapshot();
  test::SavePng(image, name);
  std::vector<Key> keys = DrawnLayout(*keyboard.pad);
  ExpectDrawnLayout(image, keys);
  return {image, std::move(keys)};
}

// The number of pixels that differ between two pictures inside a rectangle.
int Differences(const CGImageRef& a, const CGImageRef& b, const uikit::CGRect& r) {
  int different = 0;
  for (double y = r.origin.y; y < r.origin.y + r.size.height; y += 0.5) {
    for (double x = r.origin.x; x < r.origin.x + r.size.width; x += 0.5) {
      different += !Near(At(a, x, y), At(b, x, y), 24);
    }
  }
  return different;
}

TEST(PadRenderingTest, SymbolPads) {
  {
    Keyboard keyboard(Made<SKeyboardSymbolsView>{}, true);
    const Shown numbers = ShowDrawnPad(keyboard, "symbol-pad-numbers");
    ASSERT_EQ(cg::CGImageGetWidth(numbers.image), 750u);
    EXPECT_EQ(numbers.keys.size(), 30u);

    auto& pad = static_cast<SKeyboardSymbolsView&>(*keyboard.pad);
    pad.keyPressed(test::ButtonTagged(pad, 1009));
    const Shown symbols = ShowDrawnPad(keyboard, "symbol-pad-symbols");
    EXPECT_GT(Differences(numbers.image, symbols.image, numbers.keys[0].rect), 20)
        << "\"1\" became \"[\"";
  }
  {
    Keyboard keyboard(Made<PKeyboardSymbolsView>{}, false);
    EXPECT_EQ(ShowDrawnPad(keyboard, "symbol-pad-new-login").keys.size(), 39u);
  }
}

TEST(PadRenderingTest, LetterPads) {
  {
    Keyboard keyboard(Made<SKeyboardCharacterView>{}, true);
    const Shown small = ShowDrawnPad(keyboard, "letter-pad");
    EXPECT_EQ(small.keys.size(), 31u);

    auto& pad = static_cast<SKeyboardCharacterView&>(*keyboard.pad);
    pad.keyPressed(pad.shiftBtn().get());
    const Shown capitals = ShowDrawnPad(keyboard, "letter-pad-shift");
    EXPECT_GT(Differences(small.image, capitals.image, small.keys[0].rect), 20)
        << "\"q\" became \"Q\"";
    const Key& shift = small.keys[26];
    EXPECT_GT(Differences(small.image, capitals.image, shift.rect), 20) << "the shift key is lit";
  }
  {
    Keyboard keyboard(Made<PKeyboardCharactersView>{}, false);
    EXPECT_EQ(ShowDrawnPad(keyboard, "letter-pad-new-login").keys.size(), 32u);
  }
}

TEST(PadRenderingTest, PressedLetterShowsItsBubbleAboveTheKey) {
  Keyboard keyboard(Made<SKeyboardCharacterView>{}, true);
  auto& pad = static_cast<SKeyboardCharacterView&>(*keyboard.pad);
  uikit::Finger finger(keyboard.host.window);
  keyboard.host.window->displayIfNeeded();
  // "s", the second key of the second row.
  const uikit::CGRect key = std::next(pad.rectToTag().begin(), 11)->first;
  ASSERT_EQ(std::next(pad.rectToTag().begin(), 11)->second, 28);
  finger.down(pad.convertPointToView(
      uikit::CGPointMake(key.origin.x + key.size.width / 2, key.origin.y + key.size.height / 2),
      nullptr));
  const CGImageRef image = keyboard.Snapshot();
  test::SavePng(image, "letter-pad-pressed-s");
  const uikit::UIView* bubble = pad.subviews().back().get();
  ASSERT_EQ(bubble->tag(), 136);
  const uikit::CGPoint corner =
      bubble->convertPointToView(uikit::CGPointMake(0, 0), keyboard.area.get());
  const Pixel head = At(image, corner.x + 30, corner.y + 60);
  EXPECT_TRUE(Near(head, PictureAt(u"key_pressed_middle", 30.0 / 128, 60.0 / 143))) << head;
  finger.up();
  ExpectDrawnLayout(keyboard.Snapshot(), DrawnLayout(pad));
}

TEST(PadRenderingTest, DrawnLayoutCheckCatchesMisplacedAndMissingKeys) {
  Keyboard keyboard(Made<PKeyboardSymbolsView>{}, false);
  keyboard.host.window->displayIfNeeded();
  const std::vector<Key> keys = DrawnLayout(*keyboard.pad);
  EXPECT_EQ(DrawnLayoutFailures(keyboard.Snapshot(), keys), 0u);
  keyboard.pad->setFrame(CGRectMake(2, 0, kWidth, kHeight));
  EXPECT_GE(DrawnLayoutFailures(keyboard.Snapshot(), keys), 35u) << "2 points to the right";
  keyboard.pad->setFrame(CGRectMake(0, -2, kWidth, kHeight));
  EXPECT_GE(DrawnLayoutFailures(keyboard.Snapshot(), keys), 35u) << "2 points up";
  keyboard.pad->setHidden(true);
  EXPECT_GE(DrawnLayoutFailures(keyboard.Snapshot(), keys), 38u) << "no keys drawn";
}

}  // namespace
}  // namespace tastra
