/*
 * Signs texts with freshly made RSA keys and checks which status the agent's two signature checks
 * return for them. A notification carries its signature as decimal numbers behind the last "&",
 * the other check takes it as star Base64, and both end in VerifyBankSignature with the
 * process-wide g_hBankKey. Because the first key imported stays in use, the fixtures empty that
 * key after each test, and the order of calls inside a test decides whether the key file is read.
 * The parameterised tests run with two key sizes; the status tests use one and look at which fault
 * is reported first.
 */
#include "bank_signature.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>

#include "agent.h"
#include "crypt_key.h"
#include "gtest/gtest.h"
#include "sandbox/testing/test_keys.h"
#include "status.h"
#include "testing/agent_state.h"

namespace melvane {
namespace {

using sandbox::Bytes;
using sandbox::DecimalSignature;
using sandbox::kSampleNotificationData;
using sandbox::StarBase64;
using sandbox::TempDir;
using sandbox::TestKeyPair;

constexpr char kMissing[] = "/nonexistent/public.key";

// The bank key is the process's: a test that imported one takes it down
// again, so the next test's first key is its own.
class ForgetsTheBankKey : public ::testing::Test {
 protected:
  // A null handle is what makes the next check read its key file again. Without the reset a later
  // test would verify against this test's key and ignore its own file.
  void TearDown() override {
    if (g_hBankKey.handle != nullptr) crypto::DestroyKey(g_hBankKey.handle);
    g_hBankKey.handle = nullptr;
  }
};

// A key pair of the given size and its public half in a key file.
class BankSignatureTest : public ForgetsTheBankKey, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Members are initialised in the order of their declaration, so keyFile_ must stay below dir_
  // and pair_, which its initialiser uses.
  BankSignatureTest() : pair_(GetParam()), keyFile_(dir_.Write("public.key", pair_.PublicDer())) {}

  int CheckInfo(const std::string& message, const std::string& path) {
    return agent_.CheckInfoFromBank(path.c_str(), message.c_str());
  }
  int CheckInfo(const std::string& message) { return CheckInfo(message, keyFile_); }

  CAgent agent_;
  TempDir dir_;
  TestKeyPair pair_;
  std::string keyFile_;
};

// The signatures are 64 and 128 bytes long for these sizes.
INSTANTIATE_TEST_SUITE_P(KeySizes, BankSignatureTest, ::testing::Values(512u, 1024u));

// The unchanged message goes first and imports the key, so the failures that follow come from the
// signature and not from a missing key.
TEST_P(BankSignatureTest, SignedNotificationIsTrustedAndAnyChangedByteIsNot) {
  const std::string data = kSampleNotificationData;
  const std::string message = pair_.SignNotification(data);
  EXPECT_EQ(CheckInfo(message), kSuccess);
  for (size_t i = 0; i < data.size(); ++i) {
    std::string changed = message;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    // A zero byte would end the C string early. The second flip turns 0x01, now 0x00, into 0x03,
    // and an apostrophe (0x27), now "&" (0x26), into "%" (0x25); both still differ from the
    // original byte.
    if (changed[i] == '&' || changed[i] == '\0') changed[i] = static_cast<char>(changed[i] ^ 0x03);
    EXPECT_EQ(CheckInfo(changed), kNotTrusted) << "byte " << i;
  }
}

// For a byte of 7 the renderings are "7", "263", "65543", " +7", "-249" and "7xyz", and atoi
// followed by the mask with 0xff brings each back to 7. The longest text, 128 numbers of up to 7
// characters with their bar, has 896 characters and stays below the limit of 1023.
TEST_P(BankSignatureTest, SignatureNumbersAreReadAsAtoiDoesAndKeepTheirLow8Bits) {
  const std::string data = kSampleNotificationData;
  const Bytes signature = pair_.Sign(data);
  const struct {
    const char* what;
    std::string (*write)(unsigned char);
  } renderings[] = {
      {"plain", [](unsigned char b) { return std::to_string(b); }},
      {"plus 256", [](unsigned char b) { return std::to_string(b + 256); }},
      {"plus 65536", [](unsigned char b) { return std::to_string(b + 65536); }},
      {"blank and sign", [](unsigned char b) { return " +" + std::to_string(b); }},
      {"negative", [](unsigned char b) { return std::to_string(static_cast<int>(b) - 256); }},
      {"trailing letters", [](unsigned char b) { return std::to_string(b) + "xyz"; }},
  };
  for (const auto& r : renderings) {
    std::string text;
    for (unsigned char b : signature) text += r.write(b) + "|";
    EXPECT_EQ(CheckInfo(data + "&Signature=" + text), kSuccess) << r.what;
  }
}

// Two bars in a row leave an empty number, which atoi reads as 0, so the byte is kept and the ones
// behind it do not move up.
TEST_P(BankSignatureTest, EmptyNumberIsAZeroByte) {
  // Sign variants of the data until a signature holds a zero byte.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string data = std::string(kSampleNotificationData) + "&n=" + std::to_string(attempt);
    const Bytes signature = pair_.Sign(data);
    std::string text;
    bool hasZero = false;
    for (unsigned char b : signature) {
      hasZero = hasZero || b == 0;
      text += (b == 0 ? std::string() : std::to_string(b)) + "|";
    }
    // Signing is repeated with other data because a zero byte cannot be forced; without one the
    // text would hold no empty number and the check would show nothing.
    if (!hasZero) continue;
    EXPECT_EQ(CheckInfo(data + "&Signature=" + text), kSuccess);
    return;
  }
  FAIL() << "no signature with a zero byte";
}

// A number is stored only when its bar arrives. Without the last bar a 64-byte signature comes out
// as 63 bytes.
TEST_P(BankSignatureTest, LastNumberWithoutBarIsLost) {
  const std::string message = pair_.SignNotification(kSampleNotificationData);
  ASSERT_EQ(message.back(), '|');
  EXPECT_EQ(CheckInfo(message.substr(0, message.size() - 1)), kNotTrusted);
}

// The parser skips 11 characters from the last "&" on, whatever they are. "&Sign=" has 6, so 5
// characters of the numbers go too, and as a number with its bar takes at most 4, at least one
// byte is lost. "&Signature==" has 12, so a "=" stays in front of the first number and makes it 0.
TEST_P(BankSignatureTest, SignatureNameIsSkippedNotCompared) {
  // A signature whose first byte is not 0, so that a stray character in
  // front of its first number (which atoi then reads as 0) must change it.
  std::string data = kSampleNotificationData;
  for (int n = 0; pair_.Sign(data)[0] == 0; ++n) {
    data = kSampleNotificationData + std::string("&n=") + std::to_string(n);
  }
  const std::string signature = DecimalSignature(pair_.Sign(data));
  const struct {
    std::string name;  // what stands between the last "&" and the numbers
    int expected;
  } cases[] = {
      {"Signature=", kSuccess},
      {"signature=", kSuccess},
      {"Xyzzy1234=", kSuccess},
      {"Signature:", kSuccess},
      {"Sign=", kNotTrusted},  // five characters of the numbers are
                               // skipped too
      {"Signature==", kNotTrusted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckInfo(data + "&" + c.name + signature), c.expected) << c.name;
  }
  // Fewer than 11 characters follow here, so the skip is cut to what is left and ends on the
  // terminating zero, giving an empty signature.
  EXPECT_EQ(CheckInfo(data + "&Sign"), kNotTrusted);
  EXPECT_EQ(CheckInfo(data + "&"), kNotTrusted);
}

// Once the first check has imported the key, neither the deleted file nor a missing path matters,
// and the Base64 check shares the same key.
TEST_P(BankSignatureTest, KeyStaysWhenItsFileIsGone) {
  const std::string message = pair_.SignNotification(kSampleNotificationData);
  ASSERT_EQ(CheckInfo(message), kSuccess);
  ASSERT_EQ(std::remove(keyFile_.c_str()), 0);
  EXPECT_EQ(CheckInfo(message), kSuccess);
  EXPECT_EQ(CheckInfo(message, kMissing), kSuccess);
  const std::string data = "Some text";
  EXPECT_EQ(
      agent_.CheckSignatureFromBank(kMissing, data.c_str(), StarBase64(pair_.Sign(data)).c_str()),
      kSuccess);
}

// The file can be read, so the status is 14 and not 13. The failed import must leave the handle
// null, or the next call would skip the good key file.
TEST_P(BankSignatureTest, RandomKeyFileIsNotTrustedAndDoesNotSpoilTheNext) {
  Bytes random(600);
  ASSERT_EQ(RAND_bytes(random.data(), static_cast<int>(random.size())), 1);
  const std::string randomFile = dir_.Write("random.key", random);
  const std::string message = pair_.SignNotification(kSampleNotificationData);
  EXPECT_EQ(CheckInfo(message, randomFile), kNotTrusted);
  EXPECT_EQ(g_hBankKey.handle, nullptr);
  EXPECT_EQ(CheckInfo(message), kSuccess);
}

// The two text forms carry the same bytes in the same order, so one signature must pass both
// checks, whichever of them imported the key.
TEST_P(BankSignatureTest, OneKeyFileServesBothChecks) {
  const std::string data = kSampleNotificationData;
  const Bytes signature = pair_.Sign(data);
  EXPECT_EQ(
      agent_.CheckSignatureFromBank(keyFile_.c_str(), data.c_str(), StarBase64(signature).c_str()),
      kSuccess);
  EXPECT_EQ(CheckInfo(data + "&Signature=" + DecimalSignature(signature)), kSuccess);
  EXPECT_EQ(agent_.CheckSignatureFromBank(keyFile_.c_str(), (data + "x").c_str(),
                                          StarBase64(signature).c_str()),
            kNotTrusted);
}

// The decoder skips "+" as a character outside the alphabet, which shortens the signature instead
// of giving the value 62. A 64-byte signature takes 86 characters; with one lost, 85 leave a
// single character over and the decode gives 0 bytes.
TEST_P(BankSignatureTest, StandardBase64WithPlusIsNotTrusted) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string data = "data " + std::to_string(attempt);
    std::string text = StarBase64(pair_.Sign(data));
    if (text.find('*') == std::string::npos) continue;
    for (char& c : text) {
      if (c == '*') c = '+';
    }
    EXPECT_EQ(agent_.CheckSignatureFromBank(keyFile_.c_str(), data.c_str(), text.c_str()),
              kNotTrusted);
    return;
  }
  FAIL() << "no signature with a \"*\" in its text";
}

TEST_P(BankSignatureTest, SignatureTextUpTo1023CharactersIsReadAndLongerIsNotTrusted) {
  // Characters after the last "|" are dropped and blanks are skipped by the
  // decoder, so a valid signature padded to 1023 characters still verifies.
  const std::string data = kSampleNotificationData;
  const Bytes signature = pair_.Sign(data);
  const std::string decimal = DecimalSignature(signature);
  const std::string base64 = StarBase64(signature);
  // 1023 is the last length that fits a 1024-byte buffer with its terminating zero. The decimal
  // text has at most 128 * 4 = 512 characters, so the padding length cannot go below zero.
  for (size_t length : {1023u, 1024u, 5000u}) {
    const int expected = length < 1024 ? kSuccess : kNotTrusted;
    const std::string decimalText = decimal + std::string(length - decimal.size(), ' ');
    EXPECT_EQ(CheckInfo(data + "&Signature=" + decimalText), expected) << length;
    const std::string base64Text = std::string(length - base64.size(), ' ') + base64;
    EXPECT_EQ(agent_.CheckSignatureFromBank(keyFile_.c_str(), data.c_str(), base64Text.c_str()),
              expected)
        << length;
  }
  // Long texts of numbers only, the whole text read as bytes would overrun.
  std::string numbers;
  while (numbers.size() < 5000) numbers += "255|";
  EXPECT_EQ(CheckInfo(data + "&Signature=" + numbers), kNotTrusted);
  EXPECT_EQ(CheckInfo(data + "&Signature=" + numbers.substr(0, 1024)), kNotTrusted);
  const std::string letters(5000, 'A');
  EXPECT_EQ(agent_.CheckSignatureFromBank(keyFile_.c_str(), data.c_str(), letters.c_str()),
            kNotTrusted);
}

// The status a call with one or several faults gets.
class BankSignatureStatusTest : public ForgetsTheBankKey {
 protected:
  // The order of the members matters here as well: message_ and keyFile_ are built from pair_, and
  // keyFile_ also from dir_.
  BankSignatureStatusTest()
      : pair_(512),
        keyFile_(dir_.Write("public.key", pair_.PublicDer())),
        message_(pair_.SignNotification(kSampleNotificationData)) {}

  CAgent agent_;
  TempDir dir_;
  TestKeyPair pair_;
  std::string keyFile_;
  std::string message_;
};

// The null path with a text that has no "&" shows the precedence: 6 wins over 14. The handle is
// still null at the end although a good key file was named, so no call got as far as importing it.
TEST_F(BankSignatureStatusTest, NullTextsGive6BeforeAnythingElse) {
  const char* m = message_.c_str();
  const char* k = keyFile_.c_str();
  EXPECT_EQ(agent_.CheckInfoFromBank(nullptr, m), kBadParameters);
  EXPECT_EQ(agent_.CheckInfoFromBank(k, nullptr), kBadParameters);
  EXPECT_EQ(agent_.CheckInfoFromBank(nullptr, "no ampersand"), kBadParameters);
  EXPECT_EQ(agent_.CheckSignatureFromBank(nullptr, "d", "s"), kBadParameters);
  EXPECT_EQ(agent_.CheckSignatureFromBank(k, nullptr, "s"), kBadParameters);
  EXPECT_EQ(agent_.CheckSignatureFromBank(k, "d", nullptr), kBadParameters);
  EXPECT_EQ(g_hBankKey.handle, nullptr);
}

// The search for "&" comes before the key file, so a missing file gives 14 here and not 13.
TEST_F(BankSignatureStatusTest, NoAmpersandIsNotTrustedBeforeTheKeyFile) {
  EXPECT_EQ(agent_.CheckInfoFromBank(kMissing, "Succeed=Y"), kNotTrusted);
  EXPECT_EQ(agent_.CheckInfoFromBank(kMissing, ""), kNotTrusted);
}

// With no key held, the file is read before the signature is judged, so 13 hides malformed and
// overlong signatures. On Linux a directory can be opened for reading, but read then fails, which
// counts as unreadable too.
TEST_F(BankSignatureStatusTest, UnreadableKeyFileGives13EvenWithABadSignature) {
  const std::string directory = dir_.Path("");
  const std::string paths[] = {kMissing, directory, ""};
  for (const std::string& path : paths) {
    EXPECT_EQ(agent_.CheckInfoFromBank(path.c_str(), message_.c_str()), kNoPublicKeyFile) << path;
    EXPECT_EQ(agent_.CheckInfoFromBank(path.c_str(), "a=1&Signature=1|2|"), kNoPublicKeyFile);
    EXPECT_EQ(agent_.CheckSignatureFromBank(path.c_str(), "d", "!!"), kNoPublicKeyFile) << path;
    EXPECT_EQ(agent_.CheckSignatureFromBank(path.c_str(), "d", std::string(5000, 'A').c_str()),
              kNoPublicKeyFile);
  }
}

// Reading nothing is not a read error: the length is 0, the import fails and the status is 14.
TEST_F(BankSignatureStatusTest, ReadableFileWithoutAKeyGives14) {
  const std::string empty = dir_.Write("empty.key", Bytes());
  EXPECT_EQ(agent_.CheckInfoFromBank(empty.c_str(), message_.c_str()), kNotTrusted);
  EXPECT_EQ(g_hBankKey.handle, nullptr);
}

// The key stands at the front of the 4096 bytes, so cutting at 1024 leaves it whole, and the
// filler behind it does not stop the import.
TEST_F(BankSignatureStatusTest, OnlyTheFirst1024BytesOfTheKeyFileAreRead) {
  Bytes padded = pair_.PublicDer();
  padded.resize(4096, 0xa5);
  const std::string path = dir_.Write("padded.key", padded);
  EXPECT_EQ(agent_.CheckInfoFromBank(path.c_str(), message_.c_str()), kSuccess);
}

// The DER of an RSA public key with an 8800-bit modulus: more than 1024 bytes.
Bytes LongPublicKeyDer() {
  BIGNUM* n = BN_new();
  BIGNUM* e = BN_new();
  // The top bit is forced to 1, so the modulus has its full 8800 bits, or 1100 bytes. It need not
  // be a product of two primes, since nothing is signed or verified with it.
  EXPECT_EQ(BN_rand(n, 8800, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD), 1);
  EXPECT_EQ(BN_set_word(e, 65537), 1);
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
  // n and e must stay alive up to this call, which copies their values out of the builder.
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* pkey = nullptr;
  EXPECT_EQ(EVP_PKEY_fromdata_init(context), 1);
  EXPECT_EQ(EVP_PKEY_fromdata(context, &pkey, EVP_PKEY_PUBLIC_KEY, params), 1);
  unsigned char* out = nullptr;
  // With a null out, i2d_PUBKEY allocates the buffer itself, hence the OPENSSL_free below. An
  // error gives a negative length, which becomes an empty result.
  const int length = i2d_PUBKEY(pkey, &out);
  Bytes der(out, out + (length > 0 ? length : 0));
  OPENSSL_free(out);
  EVP_PKEY_free(pkey);
  EVP_PKEY_CTX_free(context);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  BN_free(e);
  BN_free(n);
  return der;
}

TEST_F(BankSignatureStatusTest, KeyLongerThan1024BytesDoesNotImport) {
  const Bytes der = LongPublicKeyDer();
  ASSERT_GT(der.size(), 1024u);
  // The whole key imports; only its file is cut short.
  {
    // A separate key object, so the bank key is still empty when the file is tried.
    CCryptKey whole;
    EXPECT_EQ(whole.ImportPublicKey(der.data(), static_cast<int>(der.size())), 1);
  }
  const std::string path = dir_.Write("long.key", der);
  EXPECT_EQ(agent_.CheckInfoFromBank(path.c_str(), message_.c_str()), kNotTrusted);
  EXPECT_EQ(g_hBankKey.handle, nullptr);
}

// Covers a trusted text, one refused for want of "&" and one refused for its signature; none of
// them may touch the agent's stored error text.
TEST_F(BankSignatureStatusTest, ChecksLeaveTheErrorDetailAlone) {
  State(agent_).lastError = "earlier detail";
  EXPECT_EQ(agent_.CheckInfoFromBank(keyFile_.c_str(), message_.c_str()), kSuccess);
  EXPECT_EQ(agent_.CheckInfoFromBank(kMissing, "x"), kNotTrusted);
  EXPECT_EQ(agent_.CheckSignatureFromBank(keyFile_.c_str(), "d", "AAAA"), kNotTrusted);
  EXPECT_EQ(State(agent_).lastError, "earlier detail");
}

// The function reverses the bytes itself before verifying, so a caller that has already reversed
// them gets -1. The first call must be the one with the key: the later two pass null and length 0
// and depend on the key being held.
TEST_F(BankSignatureStatusTest, VerifyBankSignatureTakesTheSignatureMostSignificantByteFirst) {
  const std::string data = "data";
  const Bytes signature = pair_.Sign(data);
  const Bytes& der = pair_.PublicDer();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  EXPECT_EQ(VerifyBankSignature(der.data(), static_cast<int>(der.size()), bytes, 4,
                                signature.data(), static_cast<int>(signature.size())),
            0);
  const Bytes reversed(signature.rbegin(), signature.rend());
  EXPECT_EQ(
      VerifyBankSignature(nullptr, 0, bytes, 4, reversed.data(), static_cast<int>(reversed.size())),
      -1);
  EXPECT_EQ(VerifyBankSignature(nullptr, 0, bytes, 4, signature.data(),
                                static_cast<int>(signature.size())),
            0);
}

}  // namespace
}  // namespace melvane
