// Helpers of the key pads' tests: a stand-in host app (screen, key images,
// key window) and a container that records the key codes it receives.
#ifndef MOBILE_KEYBOARD_TESTING_PAD_TEST_SUPPORT_H_
#define MOBILE_KEYBOARD_TESTING_PAD_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/drawn_key_pad.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/coregraphics/image.h"
#include "platform/uikit/button.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/window.h"

namespace tastra {

class SKeyboardCharacterView;
class SKeyboardSymbolsView;

namespace test {

// What the pads' control keys show and are read out as.
inline constexpr char16_t kDelete[] = u"\u5220\u9664";      // 删除
inline constexpr char16_t kDone[] = u"\u5B8C\u6210";        // 完成
inline constexpr char16_t kDoneOuter[] = u"\u5B8C \u6210";  // 完 成, in the top strip
inline constexpr char16_t kSpace[] = u"\u7A7A  \u683C";     // 空  格
inline constexpr char16_t kSymbolsLabel[] = u"\u7B26\u53F7\u952E\u76D8";  // 符号键盘
inline constexpr char16_t kDigitsLabel[] = u"\u6570\u5B57\u952E\u76D8";   // 数字键盘
inline constexpr char16_t kLettersLabel[] = u"\u5B57\u6BCD\u952E\u76D8";  // 字母键盘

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

// A row of keys as a user sees it: every key of `width` by `height`, all
// with the top `y`, the first at `left`, each the same distance from the one
// before it; that distance is stored in `*pitch` when given.
::testing::AssertionResult EvenRow(const std::vector<uikit::CGRect>& keys, double left, double y,
                                   double width, double height, double* pitch = nullptr);

// The centre of the view in its window's coordinates.
uikit::CGPoint CentreInWindow(const uikit::UIView& view);

// A pad made inside an image context, as the keyboard container makes its
// pads, so that it has its key layers (made outside any context a pad draws
// its keys' titles without their grounds).
template <class Pad>
std::shared_ptr<Pad> MakePad(uikit::CGRect frame) {
  uikit::UIGraphicsBeginImageContextWithOptions(uikit::CGSizeMake(1, 1), false, 0);
  auto pad = std::make_shared<Pad>(frame);
  uikit::UIGraphicsEndImageContext();
  return pad;
}

// Whether the container places pads of the class below its top strip: the
// standard letter and symbol pads; the new-login pads cover the strip.
template <class Pad>
inline constexpr bool kBelowStrip =
    std::is_same_v<Pad, SKeyboardSymbolsView> || std::is_same_v<Pad, SKeyboardCharacterView>;

// The frame of a pad in a keyboard at the bottom of a screen `width`
// points wide (252 points high, 271 on the iPhone 6 Plus class), below the
// keyboard's top strip (36 points, 45) or over the whole keyboard.
uikit::CGRect PadFrame(uikit::CGFloat width, bool belowStrip);

// A pad in its place on a screen of `width` points at scale 2, with a
// recording container, its first draw pass done, and a finger on the
// window.
template <class Pad>
struct PlacedPad {
  explicit PlacedPad(uikit::CGFloat width = 375)
      : host(width, 2), pad(MakePad<Pad>(PadFrame(width, kBelowStrip<Pad>))), finger(host.window) {
    pad->setParentContainerView(container);
    host.window->addSubview(pad);
    host.window->displayIfNeeded();
  }
  // A point of the pad, and the centre of a rectangle of the pad, in the
  // window.
  uikit::CGPoint At(uikit::CGFloat x, uikit::CGFloat y) const {
    return pad->convertPointToView(uikit::CGPointMake(x, y), nullptr);
  }
  uikit::CGPoint Centre(const uikit::CGRect& r) const {
    return At(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  }
  void Redraw() {
    pad->setNeedsDisplay();
    host.window->displayIfNeeded();
  }
  // Taps the pad's button with the tag.
  void Press(int64_t tag) { finger.tap(Centre(ButtonTagged(*pad, tag)->frame())); }
  // What the container has received.
  std::vector<int64_t>& codes() { return container->codes; }

  Host host;
  std::shared_ptr<RecordingContainer> container = std::make_shared<RecordingContainer>();
  std::shared_ptr<Pad> pad;
  uikit::Finger finger;
};

// A press preview as the pad shows it: its caption, its picture and where
// its centre stands in the pad.
struct Bubble {
  std::optional<std::u16string> caption;
  std::shared_ptr<uikit::UIImage> image;
  uikit::CGPoint centre;
};

// The previews (views tagged 136) among the pad's subviews.
std::vector<Bubble> Bubbles(const uikit::UIView& pad);

// The preview picture of a style.
std::shared_ptr<uikit::UIImage> BubbleImage(int32_t style);

// Checks that the pad shows one preview, over `key` (a rectangle of the
// pad): its caption, the picture of its style and its place, a tenth of its
// width towards the row's middle for the styles of the row's ends (2 at the
// left, 0 at the right), its lower edge 2 points below the key's. Call it
// inside ASSERT_NO_FATAL_FAILURE: it stops at a count other than one.
void ExpectBubbleOver(const uikit::UIView& pad, const uikit::CGRect& key,
                      const std::u16string& caption, int32_t style);

// What assistive technologies read of the pad, element by element; "(none)"
// for an element without a label.
std::vector<std::u16string> AccessibilityLabels(DrawnKeyPad& pad);

// How a control key looks in each state: the pictures by name ("" for
// none), the title colours, and what it is read out as.
struct KeyLook {
  int64_t tag;
  uikit::CGRect frame;
  std::optional<std::u16string> title;  // of the normal state
  std::optional<std::u16string> label;  // read out: the label, else the title
  std::u16string ground[3];             // normal, highlighted, selected
  std::u16string picture[3];            // normal, highlighted, selected
  uikit::UIColor colour[3];             // normal, highlighted, selected
  uikit::UIFont font;
  uikit::UIControlEvents events;
};

// Checks the button against the look, every state.
void ExpectLook(const uikit::UIButton* key, const KeyLook& look);

// Points equal up to rounding in the last bits.
::testing::AssertionResult PointNear(const uikit::CGPoint& actual, const uikit::CGPoint& expected);

}  // namespace test
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_TESTING_PAD_TEST_SUPPORT_H_
