// Against the library as configured, with the bank's key from its key file.
#include "SKeyboard/Common/build_settings.h"

#include <fstream>
#include <iterator>
#include <string>

#include "SKeyboard/Logic/password_encrypt.h"
#include "gtest/gtest.h"

namespace tastra {
namespace {

TEST(BuildSettingsTest, BankKeyComesFromTheKeyFile) {
  std::ifstream file(BANK_PUBLIC_KEY_FILE, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), kMypubkeySize);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(mypubkey), kMypubkeySize));
}

TEST(BuildSettingsTest, EncryptsUnderTheBankKey) {
  const std::u16string result = QELPasswordEncrypt::encrypt(u"123456", u"9222000000012345");
  ASSERT_EQ(result.size(), 172u);
  EXPECT_EQ(result.back(), u'_');
}

}  // namespace
}  // namespace tastra
