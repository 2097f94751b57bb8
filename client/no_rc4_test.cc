// The library loaded where OpenSSL's legacy provider, which has RC4, is
// missing: merchant codes fail cleanly and the signature checks still work.
// Run with OPENSSL_MODULES naming a directory without that provider.
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/test_keys.h"

namespace {

using sandbox::kSampleNotificationData;
using sandbox::TempDir;
using sandbox::TestKeyPair;

TEST(NoRc4Test, NoMerchantCodeButSignaturesStillCheck) {
  // The library reads its providers when it is loaded, so the setting must
  // come with the process (CTest gives it).
  const char* modules = std::getenv("OPENSSL_MODULES");
  if (modules == nullptr || std::string(modules).find("no-such-module") == std::string::npos) {
    GTEST_SKIP() << "needs OPENSSL_MODULES naming a folder without OpenSSL's providers";
  }
  char out[183] = "untouched";
  EXPECT_EQ(GenMerchantCode("k", "d", "b", "c", "n", "a", "p", "u", "", "", "", "", "", nullptr),
            nullptr);
  EXPECT_EQ(GenMerchantCode("k", "d", "b", "c", "n", "a", "p", "u", "", "", "", "", "", out),
            nullptr);
  EXPECT_STREQ(out, "untouched");

  TestKeyPair pair(512);
  TempDir dir;
  const std::string keyFile = dir.Write("public.key", pair.PublicDer());
  EXPECT_EQ(
      CheckInfoFromBank(keyFile.c_str(), pair.SignNotification(kSampleNotificationData).c_str()),
      0);
}

}  // namespace
