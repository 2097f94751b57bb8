/*
 * Checks the device tests in Utility against a main screen whose size and scale are set here, then
 * the fixed texts and the build settings that other code reads as constants. The screen is one
 * shared object, so every row sets both bounds and scale before its checks, and the last row's
 * values stay in place afterwards.
 */
#include <cstring>
#include <optional>
#include <string>

#include "SKeyboard/Common/build_settings.h"
#include "SKeyboard/Common/dt_line.h"
#include "SKeyboard/Common/utility.h"
#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace {

struct ScreenCase {
  double width;
  double height;
  std::optional<double> scale;
  bool retina, retina3x, iphone4, iphone5, iphone6, iphone6Plus;
};

TEST(UtilityTest, DeviceTestsOnTheMainScreen) {
  // The second row reports no scale at all, so both retina tests must say no. The last two rows
  // probe the limits: a scale of 2.999 is retina but not 3X, 1.0000001 already counts as above 1,
  // and a width of 375.0000001 is too far from 375 to match.
  const ScreenCase cases[] = {
      {320, 480, 1.0, false, false, true, false, false, false},
      {320, 480, std::nullopt, false, false, true, false, false, false},
      {320, 568, 2.0, true, false, false, true, false, false},
      {375, 667, 2.0, true, false, false, false, true, false},
      {414, 736, 3.0, true, true, false, false, false, true},
      {414.5, 736, 2.999, true, false, false, false, false, false},
      {375.0000001, 480.0000001, 1.0000001, true, false, false, false, false, false},
  };
  for (const ScreenCase& c : cases) {
    uikit::UIScreen::mainScreen().setBounds(uikit::CGRectMake(0, 0, c.width, c.height));
    uikit::UIScreen::mainScreen().setScale(c.scale);
    EXPECT_EQ(Utility::isDeviceRetina(), c.retina) << c.width;
    EXPECT_EQ(Utility::isDeviceRetina3X(), c.retina3x) << c.width;
    EXPECT_EQ(Utility::isIphone4(), c.iphone4) << c.width;
    EXPECT_EQ(Utility::isIphone5(), c.iphone5) << c.width;
    EXPECT_EQ(Utility::isIphone6(), c.iphone6) << c.width;
    EXPECT_EQ(Utility::isIphone6Plus(), c.iphone6Plus) << c.width;
  }
}

TEST(CommonTest, DTLineAndExportedTexts) {
  EXPECT_EQ(DTLine(), u"NSString *DTLine() [Line 14]");
  EXPECT_EQ(TOVAKUICommandWillShowNotification, u"TOVAKUICommandWillShowNotification");
  EXPECT_EQ(TOVAKUICommandPresentTypeKey, u"TOVAKUICommandPresentTypeKey");
  EXPECT_EQ(kTOVAKKeyboardWillShowNotification, u"kTOVAKKeyboardWillShowNotification");
  EXPECT_EQ(kSKeyboardViewHasInputNotification, u"kSKeyboardViewHasInputNotification");
  EXPECT_EQ(publicKeyIdentifier, u"vfowsl");
  EXPECT_EQ(rsaPublicKeyIdentifier, u"nghsbu7");
}

TEST(CommonTest, BuildSettings) {
  EXPECT_EQ(desKey, test::U(TASTRA_DES_KEY));
  EXPECT_EQ(desKey.size(), 8u);
  EXPECT_STREQ(kDesKeyText, TASTRA_DES_KEY);
  EXPECT_STREQ(kBuiltInClientNo, TASTRA_CLIENT_NO);
  ASSERT_EQ(std::strlen(kBuiltInClientNo), 26u);
  for (const char* p = kBuiltInClientNo; *p; ++p) EXPECT_TRUE(*p >= 'a' && *p <= 'z') << *p;
  // Both strings are built with an explicit length of 7 because the last expected byte is zero,
  // which would otherwise end the literal early.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mypubkey), 7),
            std::string("\x30\x81\x89\x02\x81\x81\x00", 7));
}

}  // namespace
}  // namespace tastra
