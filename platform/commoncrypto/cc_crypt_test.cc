/*
 * Tests CCCrypt in three ways: against the output of the openssl command line tool, against a
 * table of bad arguments, and for its side effects on the output buffer and on OpenSSL's default
 * library context. Most tests go through the Crypt helper, which allocates the output and trims it
 * to the bytes produced; the short-buffer test calls CCCrypt directly because it must see the
 * reported size and the untouched buffer. Single DES needs OpenSSL's legacy provider, so one test
 * runs only where that provider is absent.
 */
#include "platform/commoncrypto/cc_crypt.h"

#include <openssl/provider.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/foundation/data.h"
#include "platform/testing/openssl_tool.h"

namespace commoncrypto {
namespace {

using foundation::Data;
using testing_support::Hex;
using testing_support::RunOpenssl;

Data Bytes(const std::string& s) { return Data(s.begin(), s.end()); }

struct CryptResult {
  CCCryptorStatus status;
  Data out;
};

// Runs CCCrypt with an output buffer of exactly room bytes. A null iv is passed on as a null
// pointer with length 0.
CryptResult Crypt(CCOperation op, CCAlgorithm alg, CCOptions options, const Data& key,
                  const Data* iv, const Data& in, size_t room) {
  Data out(room);
  size_t moved = 0;
  const CCCryptorStatus status =
      CCCrypt(op, alg, options, key.data(), key.size(), iv ? iv->data() : nullptr,
              iv ? iv->size() : 0, in.data(), in.size(), out.data(), out.size(), &moved);
  // On failure the result is empty, even where CCCrypt reported a needed size through moved.
  out.resize(status == kCCSuccess ? moved : 0);
  return {status, out};
}

// One parameter set for the known-answer test. legacy marks ciphers for which the openssl tool
// must be told to load the legacy provider; CCCrypt itself gets no such hint.
struct CipherCase {
  const char* name;  // as the openssl tool names it
  CCAlgorithm alg;
  CCOptions options;
  size_t keyLength;
  bool legacy;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in place
// of its raw bytes.
void PrintTo(const CipherCase& c, std::ostream* os) {
  *os << c.name << ((c.options & kCCOptionPKCS7Padding) ? " with" : " without") << " padding";
}

class CCCryptKnownAnswerTest : public ::testing::TestWithParam<CipherCase> {};

// Every algorithm, mode and padding against the openssl tool, over inputs of
// no bytes, less than a block, one block and more.
TEST_P(CCCryptKnownAnswerTest, MatchesTheOpensslTool) {
  const CipherCase& c = GetParam();
  const bool ecb = (c.options & kCCOptionECBMode) != 0;
  const bool padding = (c.options & kCCOptionPKCS7Padding) != 0;
  const size_t block = c.alg == kCCAlgorithmAES128 ? 16 : 8;
  Data key;
  // The step of 7 makes the key bytes all different, wrapping past 255 near the end of a 32-byte
  // key. For 3DES the three 8-byte parts therefore differ, so the result cannot collapse into
  // single DES.
  for (size_t i = 0; i < c.keyLength; ++i) key.push_back(static_cast<uint8_t>(0x31 + i * 7));
  // The IV must be exactly one block for the tool: all 16 characters for AES, "fedcba98" for the
  // DES ciphers.
  const Data iv = Bytes(std::string("fedcba9876543210").substr(0, block));
  // For AES these are 0, 1, 16, 19 and 48 bytes; for the DES ciphers 0, 1, 8, 11 and 24.
  for (const size_t length : {size_t{0}, size_t{1}, block, block + 3, 3 * block}) {
    // Without padding CCCrypt refuses partial blocks with kCCAlignmentError, which the Failures
    // test covers, so only whole blocks are compared here.
    if (!padding && length % block != 0) continue;
    Data plain;
    for (size_t i = 0; i < length; ++i) plain.push_back(static_cast<uint8_t>('a' + i % 26));
    std::vector<std::string> args = {"enc", std::string("-") + c.name, "-K", Hex(key)};
    if (!ecb) args.insert(args.end(), {"-iv", Hex(iv)});
    // The tool pads by default, so padding has to be switched off explicitly.
    if (!padding) args.push_back("-nopad");
    // Naming a provider stops OpenSSL from loading the default one by itself, so both are listed.
    if (c.legacy) args.insert(args.end(), {"-provider", "legacy", "-provider", "default"});
    const std::optional<Data> expected = RunOpenssl(args, plain);
    ASSERT_TRUE(expected) << c.name;

    // One extra block is always enough room: padding adds between 1 byte and a full block, so 16
    // bytes of AES input become 32.
    const CryptResult enc =
        Crypt(kCCEncrypt, c.alg, c.options, key, ecb ? nullptr : &iv, plain, length + block);
    ASSERT_EQ(enc.status, kCCSuccess) << c.name << " length " << length;
    EXPECT_EQ(Hex(enc.out), Hex(*expected)) << c.name << " length " << length;
    // Decrypting never yields more than it was given, so the ciphertext's own size is enough room.
    const CryptResult dec =
        Crypt(kCCDecrypt, c.alg, c.options, key, ecb ? nullptr : &iv, enc.out, enc.out.size());
    ASSERT_EQ(dec.status, kCCSuccess) << c.name << " length " << length;
    EXPECT_EQ(dec.out, plain);
  }
}

// Test names may hold only letters, digits and underscores, hence the replaced dashes. The suffix
// keeps them unique, because aes-256-cbc and des-cbc each appear with and without padding: the
// first becomes aes_256_cbc_pkcs7 and aes_256_cbc_nopad.
INSTANTIATE_TEST_SUITE_P(
    Ciphers, CCCryptKnownAnswerTest,
    ::testing::Values(
        CipherCase{"aes-128-cbc", kCCAlgorithmAES128, kCCOptionPKCS7Padding, 16, false},
        CipherCase{"aes-192-cbc", kCCAlgorithmAES128, kCCOptionPKCS7Padding, 24, false},
        CipherCase{"aes-256-cbc", kCCAlgorithmAES128, kCCOptionPKCS7Padding, 32, false},
        CipherCase{"aes-128-ecb", kCCAlgorithmAES128, kCCOptionPKCS7Padding | kCCOptionECBMode, 16,
                   false},
        CipherCase{"aes-256-cbc", kCCAlgorithmAES128, 0, 32, false},
        CipherCase{"des-cbc", kCCAlgorithmDES, kCCOptionPKCS7Padding, 8, true},
        CipherCase{"des-ecb", kCCAlgorithmDES, kCCOptionPKCS7Padding | kCCOptionECBMode, 8, true},
        CipherCase{"des-cbc", kCCAlgorithmDES, 0, 8, true},
        CipherCase{"des-ede3-cbc", kCCAlgorithm3DES, kCCOptionPKCS7Padding, 24, false},
        CipherCase{"des-ede3-ecb", kCCAlgorithm3DES, kCCOptionECBMode, 24, false}),
    [](const ::testing::TestParamInfo<CipherCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name + (info.param.options & kCCOptionPKCS7Padding ? "_pkcs7" : "_nopad");
    });

// The single byte is padded to one 8-byte block, which exactly fills the room given.
TEST(CCCryptTest, NoIvIsAZeroIv) {
  const Data key = Bytes("bqrmhelk");
  const Data zero(8, 0);
  const CryptResult withZero =
      Crypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, key, &zero, Bytes("a"), 8);
  const CryptResult withNone =
      Crypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, key, nullptr, Bytes("a"), 8);
  ASSERT_EQ(withNone.status, kCCSuccess);
  EXPECT_EQ(withNone.out, withZero.out);
  EXPECT_EQ(withNone.out.size(), 8u);
}

TEST(CCCryptTest, Failures) {
  const Data key16(16, 7);
  const Data shortIv(15, 1);
  const Data plain = Bytes("0123456789abcdef");
  // Arguments for one failing call and the status it must return; what names the row in the
  // failure message. iv is a borrowed pointer, null for no IV.
  struct Case {
    const char* what;
    CCOperation op;
    CCAlgorithm alg;
    CCOptions options;
    Data key;
    const Data* iv;
    Data in;
    size_t room;
    CCCryptorStatus status;
  };
  // Each row spoils one argument of an otherwise valid call, so the order of CCCrypt's checks does
  // not decide the result. With padding, the 16 bytes of plain encrypt to 32, which is why room
  // for 31 is too small.
  const Case cases[] = {
      {"unknown operation", 2, kCCAlgorithmAES128, 1, key16, nullptr, plain, 64, kCCParamError},
      {"unknown algorithm", kCCEncrypt, 3, 1, key16, nullptr, plain, 64, kCCParamError},
      {"AES key of 15 bytes", kCCEncrypt, kCCAlgorithmAES128, 1, Data(15, 1), nullptr, plain, 64,
       kCCKeySizeError},
      {"DES key of 16 bytes", kCCEncrypt, kCCAlgorithmDES, 1, key16, nullptr, plain, 64,
       kCCKeySizeError},
      {"3DES key of 16 bytes", kCCEncrypt, kCCAlgorithm3DES, 1, key16, nullptr, plain, 64,
       kCCKeySizeError},
      {"IV shorter than a block", kCCEncrypt, kCCAlgorithmAES128, 1, key16, &shortIv, plain, 64,
       kCCParamError},
      {"no padding, partial block", kCCEncrypt, kCCAlgorithmAES128, 0, key16, nullptr, Bytes("abc"),
       64, kCCAlignmentError},
      {"output room one byte short", kCCEncrypt, kCCAlgorithmAES128, 1, key16, nullptr, plain, 31,
       kCCBufferTooSmall},
      {"decrypting a partial block", kCCDecrypt, kCCAlgorithmAES128, 1, key16, nullptr,
       Bytes("abc"), 64, kCCDecodeError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crypt(c.op, c.alg, c.options, c.key, c.iv, c.in, c.room).status, c.status) << c.what;
  }
}

TEST(CCCryptTest, ShortOutputIsNeverWrittenAndReportsTheNeed) {
  const Data key(16, 7);
  const Data plain(16, 'x');
  // The buffer is really 40 bytes but is declared as 31 below, so a write on either side of the
  // declared end would disturb the 0xAA fill.
  Data out(40, 0xAA);
  size_t moved = 0;
  EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, key.data(), key.size(),
                    nullptr, 0, plain.data(), plain.size(), out.data(), 31, &moved),
            kCCBufferTooSmall);
  // Input that already fills a block gains a whole block of padding: 16 + 16. A caller can use
  // this size to retry.
  EXPECT_EQ(moved, 32u);
  EXPECT_EQ(out, Data(40, 0xAA));
}

TEST(CCCryptTest, WrongKeyFailsThePaddingCheckOrGivesOtherBytes) {
  const Data key(16, 7);
  const Data plain = Bytes("secret");
  const CryptResult enc = Crypt(kCCEncrypt, kCCAlgorithmAES128, 1, key, nullptr, plain, 32);
  ASSERT_EQ(enc.status, kCCSuccess);
  const CryptResult dec =
      Crypt(kCCDecrypt, kCCAlgorithmAES128, 1, Data(16, 8), nullptr, enc.out, 32);
  // A wrong key scrambles the last block, which can still happen to end in valid padding, for
  // instance a final byte of 1. Padding is no proof of the right key, so both outcomes are
  // accepted.
  if (dec.status == kCCSuccess) {
    EXPECT_NE(dec.out, plain);
  } else {
    EXPECT_EQ(dec.status, kCCDecodeError);
  }
}

TEST(CCCryptTest, LeavesTheDefaultLibraryContextAlone) {
  // A null context means the process default. Comparing with the earlier state, and not with 0,
  // lets the test pass where the host has already loaded the legacy provider there.
  const int before = OSSL_PROVIDER_available(nullptr, "legacy");
  const CryptResult enc = Crypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding,
                                Bytes("bqrmhelk"), nullptr, Bytes("a"), 8);
  ASSERT_EQ(enc.status, kCCSuccess);
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), before);
}

// Run by CTest with OPENSSL_MODULES pointing where there is no legacy provider.
TEST(WithoutLegacyProvider, SingleDesFailsCleanly) {
  if (std::getenv("PLATFORM_TEST_NO_LEGACY_PROVIDER") == nullptr) {
    GTEST_SKIP() << "runs only without the legacy provider";
  }
  // The key, input and room are valid, so the missing cipher is the only cause of failure.
  EXPECT_EQ(Crypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, Bytes("bqrmhelk"), nullptr,
                  Bytes("a"), 8)
                .status,
            kCCUnimplemented);
  // AES and 3DES come from the default provider, so the absence of the legacy one must not disable
  // them too.
  EXPECT_EQ(Crypt(kCCEncrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, Data(16, 1), nullptr,
                  Bytes("a"), 16)
                .status,
            kCCSuccess);
  EXPECT_EQ(Crypt(kCCEncrypt, kCCAlgorithm3DES, kCCOptionPKCS7Padding, Data(24, 1), nullptr,
                  Bytes("a"), 8)
                .status,
            kCCSuccess);
}

}  // namespace
}  // namespace commoncrypto
