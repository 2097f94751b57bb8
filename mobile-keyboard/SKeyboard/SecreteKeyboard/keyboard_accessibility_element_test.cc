/*
 * Checks what a key's accessibility element reports: its label, its trait and above all its frame,
 * which depends on the system version. Each frame test sets the version itself before asking. The
 * window sits 20 points down the screen so that window and screen coordinates differ and cannot be
 * mistaken for each other.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_accessibility_element.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "platform/uikit/device.h"
#include "platform/uikit/window.h"

namespace tastra {
namespace {

using uikit::CGRectMake;

struct Screen {
  // A key window 20 points down the screen (below a status bar), holding a
  // pad at `padY`.
  explicit Screen(uikit::CGFloat padY) {
    // The conversion for older versions goes through the application's key window, so this window
    // has to become that one.
    window->makeKeyAndVisible();
    window->addSubview(pad);
    pad->setFrame(CGRectMake(0, padY, 320, 216));
  }
  std::shared_ptr<uikit::UIWindow> window =
      std::make_shared<uikit::UIWindow>(CGRectMake(0, 20, 320, 460));
  std::shared_ptr<uikit::UIView> pad = std::make_shared<uikit::UIView>();
};

TEST(KeyboardAccessibilityElementTest, LabelTraitAndElement) {
  auto pad = std::make_shared<uikit::UIView>();
  KeyboardAccessibilityElement element(pad, u"q", CGRectMake(10, 20, 30, 40));
  EXPECT_TRUE(element.isAccessibilityElement());
  EXPECT_EQ(element.accessibilityLabel(), u"q");
  EXPECT_EQ(element.accessibilityTraits(), uikit::UIAccessibilityTraitButton);
  EXPECT_EQ(element.accessibilityContainer(), pad);
  EXPECT_EQ(element.container(), pad);
  EXPECT_EQ(element.rect(), CGRectMake(10, 20, 30, 40));
  element.setTitle(u"\u5220\u9664");
  EXPECT_EQ(element.accessibilityLabel(), u"\u5220\u9664");
  element.setTitle(std::nullopt);
  EXPECT_FALSE(element.accessibilityLabel().has_value());
}

TEST(KeyboardAccessibilityElementTest, FrameOnTheScreenFromVersionSeven) {
  uikit::UIDevice::currentDevice().setSystemVersion(u"7.0");
  auto window = std::make_shared<uikit::UIWindow>(CGRectMake(0, 0, 320, 480));
  auto pad = std::make_shared<uikit::UIView>(CGRectMake(0, 0, 320, 216));
  window->addSubview(pad);
  KeyboardAccessibilityElement element(pad, u"q", CGRectMake(10, 20, 30, 40));
  // Window and pad both start at the origin here, so the rectangle comes back unchanged.
  EXPECT_EQ(element.accessibilityFrame(), CGRectMake(10, 20, 30, 40));

  Screen screen(244);
  KeyboardAccessibilityElement key(screen.pad, u"q", CGRectMake(10, 20, 30, 40));
  // The y value adds up the window's 20, the pad's 244 and the key's 20, which makes 284.
  for (const std::u16string version : {u"7.0", u"7.1.2", u"10.3.1", u"8"}) {
    uikit::UIDevice::currentDevice().setSystemVersion(version);
    EXPECT_EQ(key.accessibilityFrame(), CGRectMake(10, 284, 30, 40)) << "screen coordinates";
  }
  // Worked out anew on every request.
  screen.pad->setFrame(CGRectMake(0, 200, 320, 216));
  // With the pad at 200 the sum is 20 + 200 + 20 = 240, though the element itself was not touched.
  EXPECT_EQ(key.accessibilityFrame(), CGRectMake(10, 240, 30, 40));
}

TEST(KeyboardAccessibilityElementTest, FrameInTheKeyWindowBeforeVersionSeven) {
  Screen screen(244);
  KeyboardAccessibilityElement key(screen.pad, u"q", CGRectMake(10, 20, 30, 40));
  // The window's own 20 is left out: 244 + 20 = 264. An empty version takes this branch too, as it
  // does not read as 7 or more.
  for (const std::u16string version : {u"6.1.3", u"6.1", u"6", u"5.0.1", u""}) {
    uikit::UIDevice::currentDevice().setSystemVersion(version);
    EXPECT_EQ(key.accessibilityFrame(), CGRectMake(10, 264, 30, 40)) << "window coordinates";
  }
}

TEST(KeyboardAccessibilityElementTest, WithoutItsPadTheFrameIsEmpty) {
  auto pad = std::make_shared<uikit::UIView>(CGRectMake(0, 100, 320, 216));
  KeyboardAccessibilityElement key(pad, u"q", CGRectMake(10, 20, 30, 40));
  // Drops the last owner of the pad; both version branches must then give the zero rectangle.
  pad.reset();
  EXPECT_EQ(key.container(), nullptr) << "the element does not keep its pad";
  uikit::UIDevice::currentDevice().setSystemVersion(u"6.1");
  EXPECT_EQ(key.accessibilityFrame(), uikit::CGRectZero);
  uikit::UIDevice::currentDevice().setSystemVersion(u"7.0");
  EXPECT_EQ(key.accessibilityFrame(), uikit::CGRectZero);
}

}  // namespace
}  // namespace tastra
