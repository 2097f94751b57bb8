/*
 * Sets up a simulated screen for the key pads and checks what they show on it. Host changes the
 * main screen and the resource path, which the whole process shares, so it has to be made before a
 * pad is framed, an image looked up or a snapshot taken. Tests then find keys through Buttons and
 * its two lookups and pass them to the checks, which compare geometry with a small tolerance and
 * pictures by identity.
 */
#include "mobile-keyboard/testing/pad_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace test {

// A pad class covers the strip unless kBelowStrip names it, so a new pad that lies below the strip
// has to be added there.
static_assert(kBelowStrip<SKeyboardSymbolsView> && kBelowStrip<SKeyboardCharacterView> &&
                  !kBelowStrip<PKeyboardSymbolsView> && !kBelowStrip<PKeyboardCharactersView>,
              "the standard pads lie below the top strip, the new-login pads cover it");

Host::Host(uikit::CGFloat width, uikit::CGFloat scale) {
  // Any width other than 414 and 375 gets the height 568. PadFrame repeats this choice, and the
  // two must agree for a pad to end at the screen's lower edge.
  const uikit::CGFloat height = width == 414 ? 736 : width == 375 ? 667 : 568;
  uikit::UIScreen::mainScreen().setBounds(uikit::CGRectMake(0, 0, width, height));
  uikit::UIScreen::mainScreen().setScale(scale);
  foundation::Bundle::mainBundle().setResourcePath(KEY_IMAGES_DIR);
  // The window takes its size from the screen, so the screen's bounds have to be set before this.
  window = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
  window->setBackgroundColor(uikit::UIColor::colorWithRed(30 / 255.0, 38 / 255.0, 48 / 255.0, 1));
  window->makeKeyAndVisible();
}

coregraphics::CGImageRef Snapshot(uikit::UIView& view) {
  // Scale 0 stands for the main screen's scale: a view 375 points wide at scale 2 gives a picture
  // 750 pixels wide.
  uikit::UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, 0);
  view.drawViewHierarchyInRect(view.bounds(), true);
  const std::shared_ptr<uikit::UIImage> image = uikit::UIGraphicsGetImageFromCurrentImageContext();
  uikit::UIGraphicsEndImageContext();
  return image ? image->CGImage() : nullptr;
}

void SavePng(const coregraphics::CGImageRef& image, const std::string& name) {
  std::filesystem::create_directories(PAD_PNG_DIR);
  const auto png = coregraphics::CGImageCreatePNGData(image);
  // A picture that cannot be encoded leaves no file and does not fail the test.
  if (!png) return;
  std::ofstream(std::string(PAD_PNG_DIR) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Looks at direct subviews only. The pointers are borrowed: the pad's subviews own the buttons.
std::vector<uikit::UIButton*> Buttons(const uikit::UIView& pad) {
  std::vector<uikit::UIButton*> buttons;
  for (const auto& subview : pad.subviews()) {
    if (auto* button = dynamic_cast<uikit::UIButton*>(subview.get())) buttons.push_back(button);
  }
  return buttons;
}

uikit::UIButton* ButtonTitled(const uikit::UIView& pad, const std::u16string& title) {
  for (uikit::UIButton* button : Buttons(pad)) {
    if (button->titleForState(uikit::UIControlStateNormal) == title) return button;
  }
  return nullptr;
}

uikit::UIButton* ButtonTagged(const uikit::UIView& pad, int64_t tag) {
  for (uikit::UIButton* button : Buttons(pad)) {
    if (button->tag() == tag) return button;
  }
  return nullptr;
}

::testing::AssertionResult RectNear(const uikit::CGRect& actual, const uikit::CGRect& expected) {
  const double tolerance = 1e-9;
  const bool near = std::fabs(actual.origin.x - expected.origin.x) < tolerance &&
                    std::fabs(actual.origin.y - expected.origin.y) < tolerance &&
                    std::fabs(actual.size.width - expected.size.width) < tolerance &&
                    std::fabs(actual.size.height - expected.size.height) < tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

::testing::AssertionResult EvenRow(const std::vector<uikit::CGRect>& keys, double left, double y,
                                   double width, double height, double* pitch) {
  if (keys.size() < 2) return ::testing::AssertionFailure() << "not a row";
  // The first gap sets the step, and each key is then measured from `left`, so small errors do not
  // add up along the row. With `left` 3 and keys at 3, 40 and 77, the step is 37 and the third key
  // is expected at 3 + 2 * 37 = 77.
  const double step = keys[1].origin.x - keys[0].origin.x;
  for (size_t i = 0; i < keys.size(); ++i) {
    const uikit::CGRect expected =
        uikit::CGRectMake(left + static_cast<double>(i) * step, y, width, height);
    if (!RectNear(keys[i], expected)) {
      return ::testing::AssertionFailure()
             << "key " << i << ": " << RectNear(keys[i], expected).message();
    }
  }
  if (pitch) *pitch = step;
  return ::testing::AssertionSuccess();
}

uikit::CGPoint CentreInWindow(const uikit::UIView& view) {
  const uikit::CGRect bounds = view.bounds();
  return view.convertPointToView(uikit::CGPointMake(bounds.size.width / 2, bounds.size.height / 2),
                                 nullptr);
}

uikit::CGRect PadFrame(uikit::CGFloat width, bool belowStrip) {
  const uikit::CGFloat strip = width == 414 ? 45 : 36, height = width == 414 ? 271 : 252;
  const uikit::CGFloat screen = width == 414 ? 736 : width == 375 ? 667 : 568;
  // At width 375 the whole keyboard starts at 667 - 252 = 415. Below the strip a pad starts at 415
  // + 36 = 451 and is 252 - 36 = 216 high, so both end at 667.
  return belowStrip ? uikit::CGRectMake(0, screen - height + strip, width, height - strip)
                    : uikit::CGRectMake(0, screen - height, width, height);
}

std::vector<Bubble> Bubbles(const uikit::UIView& pad) {
  std::vector<Bubble> bubbles;
  for (const auto& subview : pad.subviews()) {
    if (subview->tag() != 136) continue;
    Bubble bubble{std::nullopt, nullptr, subview->center()};
    // The parts are told apart by their type. A preview without a label keeps an absent caption,
    // which is not equal to an empty one.
    for (const auto& part : subview->subviews()) {
      if (const auto* label = dynamic_cast<const uikit::UILabel*>(part.get())) {
        bubble.caption = label->text();
      } else if (const auto* picture = dynamic_cast<const uikit::UIImageView*>(part.get())) {
        bubble.image = picture->image();
      }
    }
    bubbles.push_back(bubble);
  }
  return bubbles;
}

std::shared_ptr<uikit::UIImage> BubbleImage(int32_t style) {
  // Indexed by style, which must be 0 to 3. Style 2, used at a row's left end, takes the picture
  // named for the right side, and style 0 the one named for the left.
  static constexpr const char16_t* kNames[] = {u"key_pressed_leftside", u"key_pressed_middle",
                                               u"key_pressed_rightside", u"key_pressed_fat_middle"};
  return uikit::UIImage::imageNamed(kNames[style]);
}

void ExpectBubbleOver(const uikit::UIView& pad, const uikit::CGRect& key,
                      const std::u16string& caption, int32_t style) {
  const std::vector<Bubble> bubbles = Bubbles(pad);
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0].caption, caption);
  EXPECT_EQ(bubbles[0].image, BubbleImage(style));
  const double shift = style == 2 ? 12.8 : style == 0 ? -12.8 : 0;
  // The preview is 143 points high, so its centre lies half the difference in heights above the
  // key's, then 2 lower. For a key at y 100 and 42 high that is 100 + 21 - 50.5 + 2 = 72.5, and
  // the lower edge is 72.5 + 71.5 = 144, 2 below the key's 142.
  EXPECT_TRUE(PointNear(
      bubbles[0].centre,
      uikit::CGPointMake(key.origin.x + key.size.width / 2 + shift,
                         key.origin.y + key.size.height / 2 - (143 - key.size.height) / 2 + 2)));
}

std::vector<std::u16string> AccessibilityLabels(DrawnKeyPad& pad) {
  std::vector<std::u16string> labels;
  for (const auto& element : pad.accessibilityElements()) {
    // An element without a label keeps its place in the list, so the labels after it do not move
    // up.
    labels.push_back(element->accessibilityLabel().value_or(u"(none)"));
  }
  return labels;
}

void ExpectLook(const uikit::UIButton* key, const KeyLook& look) {
  SCOPED_TRACE(::testing::Message() << "key " << look.tag);
  // Stops here for a key that a lookup did not find, before the pointer is used.
  ASSERT_TRUE(key);
  EXPECT_EQ(key->tag(), look.tag);
  EXPECT_TRUE(RectNear(key->frame(), look.frame));
  EXPECT_EQ(key->titleForState(uikit::UIControlStateNormal), look.title);
  EXPECT_EQ(key->accessibilityLabel(), look.label);
  // Same order as the three-element arrays of KeyLook, since one index serves both.
  const uikit::UIControlState states[] = {
      uikit::UIControlStateNormal, uikit::UIControlStateHighlighted, uikit::UIControlStateSelected};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "state " << states[i]);
    const auto named = [](const std::u16string& name) {
      return name.empty() ? nullptr : uikit::UIImage::imageNamed(name);
    };
    // Compares pointers, so the button must hold the very object that imageNamed returns for the
    // name; an empty name expects no picture.
    EXPECT_EQ(key->backgroundImageForState(states[i]), named(look.ground[i]));
    EXPECT_EQ(key->imageForState(states[i]), named(look.picture[i]));
    EXPECT_EQ(key->titleColorForState(states[i]), look.colour[i]);
  }
  EXPECT_EQ(key->titleLabel()->font(), look.font);
  EXPECT_EQ(key->allControlEvents(), look.events);
}

::testing::AssertionResult PointNear(const uikit::CGPoint& actual, const uikit::CGPoint& expected) {
  const double tolerance = 1e-9;
  if (std::fabs(actual.x - expected.x) < tolerance &&
      std::fabs(actual.y - expected.y) < tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

}  // namespace test
}  // namespace tastra
