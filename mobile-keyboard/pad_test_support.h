// Helpers of the key pads' tests: a stand-in host app (screen, key images,
// key window) and a container that records the key codes it receives.
#ifndef MOBILE_KEYBOARD_PAD_TEST_SUPPORT_H_
#define MOBILE_KEYBOARD_PAD_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/coregraphics/image.h"
#include "platform/uikit/button.h"
#include "platform/uikit/window.h"

namespace tastra {
namespace test {

class RecordingContainer : public IKeyboardContainer {
 public:
  void keyboardKeyPressed(int64_t keyCode) override { codes.push_back(keyCode); }
  std::vector<int64_t> codes;
};

// A device with a screen `width` points wide (320, 375 or 414, with the
// height of its class) at `scale`, the key images of sandbox/key-images
// among the app's resources, and a key window over the whole screen with
// the keyboard's background colour.
struct Host {
  Host(uikit::CGFloat width, uikit::CGFloat scale);
  std::shared_ptr<uikit::UIWindow> window;
};

// The window as the screen shows it.
coregraphics::CGImageRef Snapshot(uikit::UIView& view);

// Writes the picture as PAD_PNG_DIR/<name>.png.
void SavePng(const coregraphics::CGImageRef& image, const std::string& name);

// The pad's subviews that are buttons, in order.
std::vector<uikit::UIButton*> Buttons(const uikit::UIView& pad);

// The pad's button with that title, or with that tag when `title` is empty;
// none when there is no such button.
uikit::UIButton* ButtonTitled(const uikit::UIView& pad, const std::u16string& title);
uikit::UIButton* ButtonTagged(const uikit::UIView& pad, int64_t tag);

// Rectangles equal up to rounding in the last bits.
::testing::AssertionResult RectNear(const uikit::CGRect& actual, const uikit::CGRect& expected);

// The centre of the view in its window's coordinates.
uikit::CGPoint CentreInWindow(const uikit::UIView& view);

}  // namespace test
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_PAD_TEST_SUPPORT_H_
