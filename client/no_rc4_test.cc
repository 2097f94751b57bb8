// The library loaded where OpenSSL's legacy provider, which has RC4, is
// missing: merchant codes fail cleanly and the signature checks still work.
// Run with OPENSSL_MODULES naming a directory without that provider.
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/test_keys.h"

namespace {

using sandbox::kSampleNotificationData;
using sandbox::TempDir;
using sandbox::TestKeyPair;

TEST(NoRc4Test, NoMerchantCodeButSignaturesStillCheck) {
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
