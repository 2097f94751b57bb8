// The signature and merchant-code exports, called as a merchant's program calls them.
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/fresh_process.h"
#include "sandbox/testing/test_keys.h"

namespace {

using sandbox::Bytes;
using sandbox::kSampleNotificationData;
using sandbox::StarBase64;
using sandbox::TempDir;
using sandbox::TestKeyPair;

// Gives status 13 while no bank key is held; afterwards the path goes unused, which the later
// checks rely on.
constexpr char kMissing[] = "/nonexistent/public.key";

// Whether the library already holds its bank key: bytes that are no key
// import only when one is held, and change nothing.
bool BankKeyHeld() {
  const unsigned char notAKey = 0;
  return LoadKey(&notAKey, 1) == 1;
}

// The order of the calls matters, since the bank key belongs to the process: the missing file
// gives 13 only before the second call has imported the key.
TEST(BankApiTest, NotificationChecksAgainstTheKeyFile) {
  SANDBOX_NEEDS_FRESH_PROCESS(!BankKeyHeld(), "the first bank key of the process");
  TestKeyPair pair(1024);
  TempDir dir;
  const std::string keyFile = dir.Write("public.key", pair.PublicDer());
  const std::string message = pair.SignNotification(kSampleNotificationData);
  EXPECT_EQ(CheckInfoFromBank(kMissing, message.c_str()), 13);
  EXPECT_EQ(CheckInfoFromBank(keyFile.c_str(), message.c_str()), 0);
  // The added "1|" parses as one more signature byte, 129 instead of the 128 of a 1024-bit key.
  EXPECT_EQ(CheckInfoFromBank(keyFile.c_str(), (message + "1|").c_str()), 14);
  const std::string data = "any text the bank signed";
  EXPECT_EQ(CheckSignatureFromBank(kMissing, data.c_str(), StarBase64(pair.Sign(data)).c_str()), 0);
  EXPECT_EQ(CheckSignatureFromBank(kMissing, "other text", StarBase64(pair.Sign(data)).c_str()),
            14);
  EXPECT_STREQ(GetLastErr(14), "This message can NOT be trusted");
}

// A failed import returns 0 and leaves room for the next attempt. After the first success LoadKey
// returns 1 even for garbage, so 1 means that a key is held, not that these bytes were taken.
TEST(BankApiTest, LoadKeyTakesTheFirstKeyThatImports) {
  SANDBOX_NEEDS_FRESH_PROCESS(!BankKeyHeld(), "the first bank key of the process");
  TestKeyPair pair(512);
  TestKeyPair other(512);
  const Bytes garbage = {0x30, 0x03, 0x02, 0x01, 0x00};
  EXPECT_EQ(LoadKey(garbage.data(), static_cast<int>(garbage.size())), 0);
  EXPECT_EQ(LoadKey(pair.PublicDer().data(), -1), 0);
  EXPECT_EQ(LoadKey(pair.PublicDer().data(), static_cast<int>(pair.PublicDer().size())), 1);
  EXPECT_EQ(LoadKey(garbage.data(), static_cast<int>(garbage.size())), 1);
  EXPECT_EQ(LoadKey(other.PublicDer().data(), static_cast<int>(other.PublicDer().size())), 1);
  // The checks use the loaded key and need no file.
  EXPECT_EQ(CheckInfoFromBank(kMissing, pair.SignNotification(kSampleNotificationData).c_str()), 0);
  // Shows that the second valid key did not replace the first.
  EXPECT_EQ(CheckInfoFromBank(kMissing, other.SignNotification(kSampleNotificationData).c_str()),
            14);
}

// Needs no fresh process: null texts are refused before the bank key or its file is looked at.
TEST(BankApiTest, NullTextsGive6) {
  EXPECT_EQ(CheckInfoFromBank(nullptr, "a&b"), 6);
  EXPECT_EQ(CheckInfoFromBank(kMissing, nullptr), 6);
  EXPECT_EQ(CheckSignatureFromBank(kMissing, "d", nullptr), 6);
}

// One valid set of inputs, so that a test can alter a single field and tie the changed result to
// it.
struct CodeTexts {
  const char* key = "merchant key";
  const char* date = "20260101";
  const char* branchId = "0755";
  const char* coNo = "000123";
  const char* billNo = "000042";
  const char* amount = "12.00";
  const char* merchantPara = "para";
  const char* merchantUrl = "http://127.0.0.1/notify";
};

// With a null out the library supplies the buffer and the caller hands it to FreeBuffer; otherwise
// the result is out itself.
char* Generate(const CodeTexts& t, char* out) {
  return GenMerchantCode(t.key, t.date, t.branchId, t.coNo, t.billNo, t.amount, t.merchantPara,
                         t.merchantUrl, "", "", "", "", "", out);
}

// The 182 characters are a bar, 140 characters, a second bar at 141 and 40 more. The final
// comparison takes positions 17 to 140 and leaves out 1 to 16, which may differ between two codes
// for the same inputs.
TEST(BankApiTest, GenMerchantCodeIntoAResultBufferOrTheCallers) {
  const CodeTexts t;
  char* code = Generate(t, nullptr);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(std::strlen(code), 182u);
  EXPECT_EQ(code[0], '|');
  EXPECT_EQ(code[141], '|');
  // Copied because the final comparison needs the text after its buffer is freed.
  const std::string first = code;
  EXPECT_EQ(FreeBuffer(code), 0);

  char out[183];
  EXPECT_EQ(Generate(t, out), out);
  EXPECT_EQ(std::strlen(out), 182u);
  // Same key stream, another random number.
  EXPECT_EQ(std::string(out).substr(17, 124), first.substr(17, 124));
}

#if defined(__i386__)
// Checks one generated code against altered inputs: 1 when they match it, 0 when they do not or
// when the code lacks its second bar.
TEST(BankApiTest, CheckMerchantCodeOfTheThirtyTwoBitFlavour) {
  const CodeTexts t;
  char* code = Generate(t, nullptr);
  ASSERT_NE(code, nullptr);
  auto check = [code](const CodeTexts& c) {
    return checkMerchantCode(c.key, c.date, c.branchId, c.coNo, c.billNo, c.amount, c.merchantPara,
                             c.merchantUrl, code);
  };
  EXPECT_EQ(check(t), 1);
  CodeTexts other = t;
  other.amount = "12.01";
  EXPECT_EQ(check(other), 0);
  // Restores the amount, so that the key is the one difference.
  other = t;
  other.key = "another key";
  EXPECT_EQ(check(other), 0);
  EXPECT_EQ(checkMerchantCode(t.key, t.date, t.branchId, t.coNo, t.billNo, t.amount, t.merchantPara,
                              t.merchantUrl, "|no second bar"),
            0);
  FreeBuffer(code);
}
#endif

}  // namespace
