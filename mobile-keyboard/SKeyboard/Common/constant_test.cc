// The app's version is read once per process, so these checks run in a test
// program of their own: nothing before them has read it, whatever the order.
#include "SKeyboard/Common/constant.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/foundation/bundle.h"

namespace tastra {
namespace {

TEST(ConstantTest, CurrentVersionIsReadOnceItExists) {
  foundation::Bundle& bundle = foundation::Bundle::mainBundle();
  ASSERT_FALSE(bundle.objectForInfoDictionaryKey(u"CFBundleShortVersionString"));
  EXPECT_FALSE(Constant::currentVersion()) << "none declared yet";
  bundle.setInfoValue(u"CFBundleShortVersionString", u"3.1.2");
  EXPECT_EQ(Constant::currentVersion(), u"3.1.2") << "looked up again while absent";
  bundle.setInfoValue(u"CFBundleShortVersionString", u"9.9");
  EXPECT_EQ(Constant::currentVersion(), u"3.1.2") << "kept, not read again";
  Constant::debug_setCurreentVersion(u"1.0");
  EXPECT_EQ(Constant::currentVersion(), u"3.1.2");
  bundle.setInfoValue(u"CFBundleShortVersionString", std::nullopt);
}

}  // namespace
}  // namespace tastra
