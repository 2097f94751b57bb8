/*
 * Checks the HMAC function against published test vectors and at its edges. Each vector runs
 * through the same steps: compute into a 20-byte buffer, turn it into hex, compare it with the
 * expected text.
 */
#include "platform/commoncrypto/cc_hmac.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/foundation/data.h"
#include "platform/testing/openssl_tool.h"

namespace commoncrypto {
namespace {

struct HmacCase {
  std::string key;
  std::string data;
  std::string digest;
};

// The HMAC-SHA1 test cases of RFC 2202.
TEST(CCHmacTest, Rfc2202) {
  // The keys and data are built from C strings or repeated bytes. The 25-byte key works as a plain
  // literal because none of its bytes is zero.
  const HmacCase cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
       "\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const HmacCase& c : cases) {
    foundation::Data mac(CC_SHA1_DIGEST_LENGTH);
    // A failed computation ends the test here, so a buffer without a digest is not compared.
    ASSERT_TRUE(CCHmac(kCCHmacAlgSHA1, c.key.data(), c.key.size(), c.data.data(), c.data.size(),
                       mac.data()));
    EXPECT_EQ(testing_support::Hex(mac), c.digest) << c.data;
  }
}

TEST(CCHmacTest, EmptyKeyAndDataAndUnknownAlgorithm) {
  foundation::Data mac(CC_SHA1_DIGEST_LENGTH);
  // Null pointers with zero lengths are valid input: the function passes OpenSSL a pointer to a
  // dummy byte.
  ASSERT_TRUE(CCHmac(kCCHmacAlgSHA1, nullptr, 0, nullptr, 0, mac.data()));
  EXPECT_EQ(testing_support::Hex(mac), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
  // 7 is not the SHA1 constant 0, so the call returns before it reaches OpenSSL.
  EXPECT_FALSE(CCHmac(7, "k", 1, "d", 1, mac.data()));
}

}  // namespace
}  // namespace commoncrypto
