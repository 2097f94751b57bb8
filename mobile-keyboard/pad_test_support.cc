/*
 * Puts a simulated phone in place for the pad tests and reads back what a pad drew and where its
 * buttons lie. Constructing a Host changes the shared main screen and main bundle, so it comes
 * before the pads under test, and the latest Host wins. The button lookups see a pad's direct
 * subviews alone and return raw pointers that are good only while the pad keeps those subviews.
 */
#include "mobile-keyboard/pad_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/bundle.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace test {

Host::Host(uikit::CGFloat width, uikit::CGFloat scale) {
  // Any width but 414 and 375 falls to the last case, so 320 gives a screen of 320 by 568.
  const uikit::CGFloat height = width == 414 ? 736 : width == 375 ? 667 : 568;
  uikit::UIScreen::mainScreen().setBounds(uikit::CGRectMake(0, 0, width, height));
  uikit::UIScreen::mainScreen().setScale(scale);
  foundation::Bundle::mainBundle().setResourcePath(KEY_IMAGES_DIR);
  // Takes its frame from the screen, so the bounds must be set by now.
  window = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
  window->setBackgroundColor(uikit::UIColor::colorWithRed(30 / 255.0, 38 / 255.0, 48 / 255.0, 1));
  window->makeKeyAndVisible();
}

coregraphics::CGImageRef Snapshot(uikit::UIView& view) {
  // Scale 0 stands for the main screen's scale: a view of 375 by 667 points at scale 2 gives 750
  // by 1334 pixels.
  uikit::UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, 0);
  view.drawViewHierarchyInRect(view.bounds(), true);
  const std::shared_ptr<uikit::UIImage> image = uikit::UIGraphicsGetImageFromCurrentImageContext();
  uikit::UIGraphicsEndImageContext();
  return image ? image->CGImage() : nullptr;
}

void SavePng(const coregraphics::CGImageRef& image, const std::string& name) {
  std::filesystem::create_directories(PAD_PNG_DIR);
  const auto png = coregraphics::CGImageCreatePNGData(image);
  if (!png) return;
  std::ofstream(std::string(PAD_PNG_DIR) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

std::vector<uikit::UIButton*> Buttons(const uikit::UIView& pad) {
  std::vector<uikit::UIButton*> buttons;
  for (const auto& subview : pad.subviews()) {
    if (auto* button = dynamic_cast<uikit::UIButton*>(subview.get())) buttons.push_back(button);
  }
  return buttons;
}

uikit::UIButton* ButtonTitled(const uikit::UIView& pad, const std::u16string& title) {
  for (uikit::UIButton* button : Buttons(pad)) {
    // The first match in subview order wins when several buttons share a title.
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
  // Strict and per component: a difference of 1e-9 or more in one of the four fails the whole
  // comparison.
  const double tolerance = 1e-9;
  const bool near = std::fabs(actual.origin.x - expected.origin.x) < tolerance &&
                    std::fabs(actual.origin.y - expected.origin.y) < tolerance &&
                    std::fabs(actual.size.width - expected.size.width) < tolerance &&
                    std::fabs(actual.size.height - expected.size.height) < tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

uikit::CGPoint CentreInWindow(const uikit::UIView& view) {
  const uikit::CGRect bounds = view.bounds();
  return view.convertPointToView(uikit::CGPointMake(bounds.size.width / 2, bounds.size.height / 2),
                                 nullptr);
}

}  // namespace test
}  // namespace tastra
