/*
 * Checks CCryptHash against known digests of "abc", covering text hashed in pieces, the tolerant
 * reading in CompareHex and the behaviour without a provider. The tests share the library's global
 * provider context, so the one that clears it has to put it back.
 */
#include "crypt_hash.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace melvane {
namespace {

constexpr char kAbcSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";

std::string HexOf(const char* text) {
  CCryptHash hash(CALG_SHA1);
  EXPECT_EQ(hash.created, 1);
  EXPECT_EQ(hash.HashText(text), 1);
  EXPECT_EQ(hash.GetValue(), 1);
  // ToHex(nullptr) allocates with new[], so the array form of unique_ptr is needed to release it.
  std::unique_ptr<char[]> hex(hash.ToHex(nullptr));
  return hex.get();
}

TEST(CCryptHashTest, Sha1OfAbcIsTheFips180Digest) { EXPECT_EQ(HexOf("abc"), kAbcSha1); }

TEST(CCryptHashTest, TextsInARowHashAsOneText) {
  CCryptHash hash(CALG_SHA1);
  ASSERT_EQ(hash.HashText("ab"), 1);
  // An empty text adds no bytes but still counts as a success.
  ASSERT_EQ(hash.HashText(""), 1);
  ASSERT_EQ(hash.HashText("c"), 1);
  ASSERT_EQ(hash.GetValue(), 1);
  char hex[41];
  EXPECT_EQ(hash.ToHex(hex), hex);
  EXPECT_STREQ(hex, kAbcSha1);
  // The value is taken: no more data.
  EXPECT_EQ(hash.HashText("d"), 0);
}

TEST(CCryptHashTest, Md5OfAbc) {
  CCryptHash hash(CALG_MD5);
  ASSERT_EQ(hash.HashText("abc"), 1);
  ASSERT_EQ(hash.GetValue(), 1);
  // An MD5 digest has 16 bytes while value has room for 20, so only the first 16 are compared.
  const unsigned char expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                      0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(std::memcmp(hash.value, expected, 16), 0);
}

TEST(CCryptHashTest, CompareHexReadsEachPairAsPercent2X) {
  CCryptHash hash(CALG_SHA1);
  ASSERT_EQ(hash.HashText("abc"), 1);
  ASSERT_EQ(hash.GetValue(), 1);
  EXPECT_EQ(hash.CompareHex(nullptr), 0);

  const std::string digits = kAbcSha1;
  std::string upper = digits;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string lastWrong = digits;
  // Turns the final pair from 9d into 90, so the comparison has to reach the twentieth byte to
  // fail.
  lastWrong[39] = lastWrong[39] == '0' ? '1' : '0';
  // SHA-1 of abc has the byte 0x06 at pair 5, which "%2X" also reads from
  // " 6" (a blank skipped), "+6" (a sign) and "6 ", within the pair.
  ASSERT_EQ(digits.substr(10, 2), "06");
  // Replaces characters 10 and 11, the sixth pair counting from one, and keeps the other 38 digits
  // right, so the result depends on this pair alone.
  auto pair5 = [&digits](const char* pair) {
    return digits.substr(0, 10) + pair + digits.substr(12);
  };
  const struct {
    std::string text;
    int expected;
  } cases[] = {
      {digits, 1},
      {upper, 1},
      {digits + "trailing text", 1},
      {digits.substr(0, 38), 0},
      {digits.substr(0, 39), 0},
      {digits.substr(0, 4) + "zz" + digits.substr(6), 0},
      {lastWrong, 0},
      {"", 0},
      {pair5(" 6"), 1},
      {pair5("+6"), 1},
      {pair5("6 "), 1},  // the number ends at the blank
      {pair5("60"), 0},
      {pair5("-6"), 0},
      {pair5("0x"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(hash.CompareHex(c.text.c_str()), c.expected) << c.text;
}

TEST(CCryptHashTest, WithoutAProviderNothingIsCreatedAndNothingHashes) {
  crypto::Provider* saved = g_hCryptProv;
  // The constructor reads this global when an object is made, so it must be null before the hash
  // below is declared.
  g_hCryptProv = nullptr;
  {
    CCryptHash hash(CALG_SHA1);
    EXPECT_EQ(hash.created, 0);
    EXPECT_EQ(hash.handle, nullptr);
    EXPECT_EQ(hash.HashText("abc"), 0);
    EXPECT_EQ(hash.GetValue(), 0);
  }
  // Later tests in the process need the provider. The checks above are EXPECT, which carry on
  // after a failure, so this line is still reached.
  g_hCryptProv = saved;
}

}  // namespace
}  // namespace melvane
