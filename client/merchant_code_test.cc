/*
 * Checks building, checking and splitting of merchant codes against values worked out separately.
 * An Order holds the texts; Build and Check hand them to the functions under test as C strings,
 * and a code Build returns is owned by a Code that gives its buffer back. Expected digests come
 * from hashing the plain concatenation of the texts, and the encrypted part is decoded and
 * decrypted to compare it byte for byte. Two tests swap the global g_hCryptProv and put the saved
 * provider back, since code that hashes or encrypts depends on it.
 */
#include "merchant_code.h"

#include <cstring>
#include <memory>
#include <string>

#include "base64.h"
#include "gtest/gtest.h"
#include "result_buffer.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/test_keys.h"

namespace melvane {
namespace {

using sandbox::Bytes;

// The first eight texts enter the digest directly, the last five only through the encrypted part.
// These five start empty, so a default order gives the shortest code: 103 plain bytes, 140 Base64
// characters, 182 characters in all.
struct Order {
  std::string key = "merchant key";
  std::string date = "20260101";
  std::string branchId = "0755";
  std::string coNo = "000123";
  std::string billNo = "000042";
  std::string amount = "12.00";
  std::string merchantPara = "para";
  std::string merchantUrl = "http://127.0.0.1/notify";
  std::string payer;
  std::string payee;
  std::string clientIp;
  std::string goodsType;
  std::string reserved;
};

// Codes built without a caller's buffer come from the result buffer allocator, so they go back
// through its release function and not through delete[].
struct ResultRelease {
  void operator()(char* buffer) const { ReleaseResultBuffer(buffer); }
};
using Code = std::unique_ptr<char[], ResultRelease>;

// With out given, the result is null by design: the buffer stays the caller's, and a Code around
// it would release memory the allocator never handed out.
Code Build(const Order& o, char* out = nullptr) {
  char* code = BuildMerchantCode(o.key.c_str(), o.date.c_str(), o.branchId.c_str(), o.coNo.c_str(),
                                 o.billNo.c_str(), o.amount.c_str(), o.merchantPara.c_str(),
                                 o.merchantUrl.c_str(), o.payer.c_str(), o.payee.c_str(),
                                 o.clientIp.c_str(), o.goodsType.c_str(), o.reserved.c_str(), out);
  if (out != nullptr) {
    EXPECT_EQ(code, out);
    return nullptr;
  }
  return Code(code);
}

int Check(const Order& o, const std::string& code) {
  return CheckMerchantCode(o.key.c_str(), o.date.c_str(), o.branchId.c_str(), o.coNo.c_str(),
                           o.billNo.c_str(), o.amount.c_str(), o.merchantPara.c_str(),
                           o.merchantUrl.c_str(), code.c_str());
}

// Base64 turns each started group of three bytes into four characters, so 103 to 105 plain bytes
// all give 35 groups or 140 characters, and 106 starts a 36th for 144.
TEST(BuildMerchantCodeTest, LengthsFollowTheFiveTexts) {
  const struct {
    size_t payer, payee, clientIp, goodsType, reserved;
    size_t plain, base64;
  } cases[] = {
      {0, 0, 0, 0, 0, 103, 140}, {1, 0, 0, 0, 0, 104, 140},   {2, 0, 0, 0, 0, 105, 140},
      {3, 0, 0, 0, 0, 106, 144}, {6, 6, 15, 2, 10, 142, 192}, {300, 0, 0, 0, 0, 403, 540},
  };
  for (const auto& c : cases) {
    Order o;
    o.payer.assign(c.payer, 'p');
    o.payee.assign(c.payee, 'q');
    o.clientIp.assign(c.clientIp, '1');
    o.goodsType.assign(c.goodsType, 'g');
    o.reserved.assign(c.reserved, 'r');
    const auto code = Build(o);
    ASSERT_NE(code, nullptr);
    // The 42 are the two bars and the 40 hex digits. The plain length serves only to name the
    // failing row.
    EXPECT_EQ(std::strlen(code.get()), c.base64 + 42) << c.plain;
  }
}

TEST(BuildMerchantCodeTest, EncryptedPartHoldsThePlainTextAndDigestBindsTheOrder) {
  Order o;
  o.payer = "\xd5\xc5\xc8\xfd";  // GBK text goes in as bytes
  o.payee = "shop";
  o.clientIp = "127.0.0.1";
  o.goodsType = "01";
  o.reserved = "r";
  const auto code = Build(o);
  ASSERT_NE(code, nullptr);
  const std::string text = code.get();
  ASSERT_EQ(text[0], '|');
  const size_t second = text.find('|', 1);
  ASSERT_NE(second, std::string::npos);
  const std::string base64 = text.substr(1, second - 1);
  const std::string digest = text.substr(second + 1);

  unsigned char encrypted[512];
  // The 123 plain bytes of this order arrive as 164 characters, so 512 bytes leave ample room; n
  // is the count of bytes to decrypt.
  const int n =
      Base64Decode(base64.data(), static_cast<int>(base64.size()), encrypted, sizeof(encrypted));
  // RC4 is its own inverse, so running it again with the same key gives back the plain text.
  const Bytes plain = sandbox::Rc4OfMd5(o.key, Bytes(encrypted, encrypted + n));
  const std::string plainText(plain.begin(), plain.end());
  ASSERT_EQ(plainText.size(), 103 + 4 + 4 + 9 + 2 + 1);
  // The number is random, so only its ten zero-padded digits are checked; everything from position
  // 10 on is fixed and compared exactly.
  for (size_t i = 0; i < 10; ++i)
    EXPECT_TRUE(plainText[i] >= '0' && plainText[i] <= '9') << plainText;
  EXPECT_EQ(plainText.substr(10),
            "|\xd5\xc5\xc8\xfd<$QelSplitter$>shop<$ClientIP$>127.0.0.1</$ClientIP$>"
            "<$GoodsType$>01</$GoodsType$><$Reserved$>r</$Reserved$>");
  // The digest covers the Base64 text as it stands in the code, placed right after the key, not
  // the decoded bytes.
  EXPECT_EQ(digest, sandbox::Sha1Hex(o.key + base64 + o.date + o.branchId + o.coNo + o.billNo +
                                     o.amount + o.merchantPara + o.merchantUrl));
}

TEST(BuildMerchantCodeTest, TwoCodesDifferOnlyInTheNumberGroupsAndTheDigest) {
  Order o;
  o.payer = "payer";
  const auto first = Build(o);
  const auto second = Build(o);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::string a = first.get(), b = second.get();
  ASSERT_EQ(a.size(), b.size());
  const size_t bar = a.find('|', 1);
  ASSERT_EQ(bar, b.find('|', 1));
  // "|" and the 16 characters that carry the ten digits may differ; the rest
  // of the encrypted part is the same key stream over the same bytes.
  EXPECT_EQ(a.substr(17, bar - 17), b.substr(17, bar - 17));
  // These 16 characters carry 12 bytes: the ten digits, the bar and the first payer byte. They
  // differ as long as two successive rand() calls do.
  EXPECT_NE(a.substr(1, 16), b.substr(1, 16));
}

TEST(BuildMerchantCodeTest, WritesIntoTheCallersBuffer) {
  Order o;
  // A default order needs 182 characters and a terminator, 183 bytes; the eight spare ones keep
  // their '#' to show that nothing is written past the end.
  char out[183 + 8];
  std::memset(out, '#', sizeof(out));
  Build(o, out);
  EXPECT_EQ(std::strlen(out), 182u);
  EXPECT_EQ(out[183], '#');
  EXPECT_EQ(Check(o, out), 1);
}

TEST(BuildMerchantCodeTest, NoCodeWithoutRc4) {
  crypto::Provider* saved = g_hCryptProv;
  // Restored when the test ends, so that a library context made by a later
  // test still finds the legacy provider.
  const sandbox::EnvironmentSetting modules("OPENSSL_MODULES", "/nonexistent-module-directory");
  // Made while the module path leads nowhere, this context still exists but cannot supply RC4.
  // Build therefore gives null, while SHA-1 keeps working for the bare digest below.
  g_hCryptProv = crypto::AcquireContext();
  ASSERT_NE(g_hCryptProv, nullptr);
  Order o;
  EXPECT_EQ(Build(o), nullptr);
  // The check needs no RC4.
  EXPECT_EQ(Check(o, sandbox::Sha1Hex(o.key + o.date + o.branchId + o.coNo + o.billNo + o.amount +
                                      o.merchantPara + o.merchantUrl)),
            1);
  crypto::ReleaseContext(g_hCryptProv);
  g_hCryptProv = nullptr;
  EXPECT_EQ(Build(o), nullptr);
  // The text splits without trouble, so the refusal comes from HashFields, which finds that the
  // hash was never created.
  EXPECT_EQ(Check(o, "|x|" + std::string(40, '0')), 0);
  g_hCryptProv = saved;
}

TEST(CheckMerchantCodeTest, AcceptsItsOwnCodeAndRejectsAnyChangedOrderText) {
  Order o;
  o.payer = "payer";
  const auto built = Build(o);
  ASSERT_NE(built, nullptr);
  const std::string code = built.get();
  EXPECT_EQ(Check(o, code), 1);

  // Pointers to members let one loop change a single text at a time, leaving the other seven as
  // they were when the code was built.
  std::string Order::*const fields[] = {&Order::key,          &Order::date,       &Order::branchId,
                                        &Order::coNo,         &Order::billNo,     &Order::amount,
                                        &Order::merchantPara, &Order::merchantUrl};
  for (auto field : fields) {
    for (const char* change : {"x", ""}) {
      Order changed = o;
      changed.*field = change[0] == '\0' ? std::string() : o.*field + change;
      // Emptying a text that is already empty changes nothing, and the code would rightly still
      // match.
      if (changed.*field == o.*field) continue;
      EXPECT_EQ(Check(changed, code), 0) << changed.*field;
    }
  }
}

TEST(CheckMerchantCodeTest, DigestAndSplitCases) {
  Order o;
  const auto built = Build(o);
  ASSERT_NE(built, nullptr);
  const std::string code = built.get();
  const size_t bar = code.find('|', 1);
  std::string upper = code;
  for (size_t i = bar + 1; i < upper.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  std::string otherBase64 = code;
  // Picks a letter other than the one present, so the part always changes. It need not decode,
  // because the check hashes these characters without decrypting them.
  otherBase64[5] = otherBase64[5] == 'A' ? 'B' : 'A';
  const std::string bare = sandbox::Sha1Hex(o.key + o.date + o.branchId + o.coNo + o.billNo +
                                            o.amount + o.merchantPara + o.merchantUrl);
  // The digest is compared without regard to case and only over its 40 digits, so trailing text
  // passes but 39 digits fail. The digest taken alone fails too, since it was made over a
  // non-empty Base64 part and is now checked against an empty one.
  const struct {
    std::string what;
    std::string code;
    int expected;
  } cases[] = {
      {"own code", code, 1},
      {"upper-case digest", upper, 1},
      {"text after the digits", code + "and more|", 1},
      {"digest cut short", code.substr(0, code.size() - 1), 0},
      {"encrypted part changed", otherBase64, 0},
      {"bare digest over an empty part", bare, 1},
      {"bare digest with an empty part", "||" + bare, 1},
      {"bare digest of the code's part", code.substr(bar + 1), 0},
      {"no second bar", "|" + code.substr(1, bar - 1), 0},
      {"bar only", "|", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(o, c.code), c.expected) << c.what;
}

// Only a leading bar marks a Base64 part, and the cut falls at the next one: later bars stay in
// the digest, and "de|f" is a digest as a whole.
TEST(SplitMerchantCodeTest, Parts) {
  const struct {
    const char* code;
    int result;
    const char* base64;
    const char* digest;
  } cases[] = {
      {"|abc|def", 1, "abc", "def"},
      {"|abc|def|ghi", 1, "abc", "def|ghi"},
      {"||def", 1, "", "def"},
      {"|abc|", 1, "abc", ""},
      {"def", 1, "", "def"},
      {"de|f", 1, "", "de|f"},
      {"", 1, "", ""},
      {"|abc", 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Preset to "old" so that a part left unwritten shows up as a mismatch.
    std::string_view base64 = "old", digest = "old";
    EXPECT_EQ(SplitMerchantCode(c.code, base64, digest), c.result) << c.code;
    // A failed split promises nothing about the parts, and the row's null pointers must not be
    // compared with a string_view, which would read through them.
    if (c.result == 0) continue;
    EXPECT_EQ(base64, c.base64) << c.code;
    EXPECT_EQ(digest, c.digest) << c.code;
  }
}

TEST(HashFieldsTest, NineTextsInOrderOrNothingWithoutAHash) {
  CCryptHash hash(CALG_SHA1);
  ASSERT_EQ(HashFields("k", "b", "d", "br", "co", "bi", "am", "pa", "url", hash), 1);
  // Forty digits and the terminator.
  char hex[41];
  EXPECT_EQ(std::string(hash.ToHex(hex)), sandbox::Sha1Hex("kbdbrcobiampaurl"));

  crypto::Provider* saved = g_hCryptProv;
  g_hCryptProv = nullptr;
  CCryptHash none(CALG_SHA1);
  // The provider is back before HashFields runs, so the 0 shows that a hash made without one stays
  // unusable.
  g_hCryptProv = saved;
  EXPECT_EQ(HashFields("k", "b", "d", "br", "co", "bi", "am", "pa", "url", none), 0);
}

}  // namespace
}  // namespace melvane
