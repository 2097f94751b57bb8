/*
 * Checks the encryption functions against independent references where there are any. The password
 * and DES results are compared with the openssl command line tool, the DER key is parsed back by
 * OpenSSL's library, and RSA output is decrypted with the tests' private key. The other algorithm,
 * mode and IV combinations are checked by round trip only. Tests that store keys use fixtures
 * holding a KeychainScope, because rsaEncryptData and addPeerPublicKey write to a keychain entry
 * that would otherwise carry over from one test to the next.
 */
#include "SKeyboard/Logic/data_encrypt.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/commoncrypto/cc_crypt.h"
#include "platform/testing/openssl_tool.h"

namespace tastra {
namespace {

using foundation::Data;
using foundation::Error;
using test::Bytes;
using test::N;
using testing_support::Hex;
using testing_support::RunOpenssl;

constexpr uint32_t kAES = commoncrypto::kCCAlgorithmAES128;
constexpr uint32_t kDES = commoncrypto::kCCAlgorithmDES;
constexpr uint32_t k3DES = commoncrypto::kCCAlgorithm3DES;
constexpr uint32_t kPKCS7 = commoncrypto::kCCOptionPKCS7Padding;
constexpr uint32_t kECB = commoncrypto::kCCOptionECBMode;

// The tool takes the IV in hexadecimal: 32 digits for the 16 bytes of one AES block.
const std::string kZeroIv = "00000000000000000000000000000000";

// The reference result for the password functions. `key16` must be the finished 16-byte key,
// padding letters included, since the tool knows nothing of how a password is turned into one. The
// tool applies PKCS #7 padding by default, as the tested code does.
std::optional<Data> OpensslAes128(const std::string& key16, const Data& plain) {
  return RunOpenssl({"enc", "-aes-128-cbc", "-K", Hex(Bytes(key16)), "-iv", kZeroIv}, plain);
}

void ExpectError(const Error& e, const char16_t* domain, const char16_t* description) {
  EXPECT_EQ(e.domain, domain);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.localizedDescription, description);
}

TEST(PasswordEncryptionTest, KeyFromThePasswordMatchesTheOpensslTool) {
  struct Case {
    std::optional<std::u16string> password;
    std::string key;
  };
  // The rows cover a password that is too short, exact, too long, empty and absent. The last has
  // six characters of three bytes each: five whole ones fill 15 bytes, and the sixth gives only
  // its first byte, E2.
  const Case cases[] = {
      {u"abcde", "abcdeAAAAAAAAAAA"},
      {u"0123456789abcdef", "0123456789abcdef"},
      {u"0123456789abcdefGHIJ", "0123456789abcdef"},
      {u"", "AAAAAAAAAAAAAAAA"},
      {std::nullopt, "AAAAAAAAAAAAAAAA"},
      {u"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2"},
  };
  // Exactly one block, so the result must also hold a full block of padding.
  const Data plain = Bytes("sixteen bytes!!!");
  for (const Case& c : cases) {
    const std::optional<Data> expected = OpensslAes128(c.key, plain);
    ASSERT_TRUE(expected);
    EXPECT_EQ(Encrypt::encryptData(plain, c.password, nullptr), expected) << c.key;
    // The tagged form must be the marker followed by the very same ciphertext, which shows that
    // the marker is not encrypted.
    Data tagged(Encrypt::tags, Encrypt::tags + Encrypt::kTagsSize);
    tagged.insert(tagged.end(), expected->begin(), expected->end());
    EXPECT_EQ(Encrypt::encryptData(plain, c.password, true, nullptr), tagged) << c.key;
  }
  EXPECT_EQ(Encrypt::encryptString(u"sixteen bytes!!!", u"abcde", nullptr),
            OpensslAes128("abcdeAAAAAAAAAAA", plain));
}

TEST(PasswordEncryptionTest, SizesMarkerAndRoundTrip) {
  // Padding always adds at least one byte: 16 bytes grow to 32, the marker makes that 56, and
  // empty input still gives one block of 16.
  EXPECT_EQ(Encrypt::encryptData(Data(16, 1), u"pw", nullptr)->size(), 32u);
  EXPECT_EQ(Encrypt::encryptData(Data(16, 1), u"pw", true, nullptr)->size(), 56u);
  EXPECT_EQ(Encrypt::encryptData(Data(), u"pw", nullptr)->size(), 16u);

  const Data plain = Bytes("card 9222 0212 3456 7890");
  const Data tagged = *Encrypt::encryptData(plain, u"pw", true, nullptr);
  const Data untagged = *Encrypt::encryptData(plain, u"pw", false, nullptr);
  EXPECT_TRUE(Encrypt::hasZTEncryptTag(tagged));
  EXPECT_FALSE(Encrypt::hasZTEncryptTag(untagged));
  EXPECT_EQ(Encrypt::decryptData(tagged, u"pw", nullptr), plain);
  EXPECT_EQ(Encrypt::decryptData(untagged, u"pw", nullptr), plain);

  const Data markerOnly(Encrypt::tags, Encrypt::tags + Encrypt::kTagsSize);
  EXPECT_FALSE(Encrypt::hasZTEncryptTag(markerOnly)) << "exactly 24 bytes is not tagged";
  Error error;
  // With no marker dropped, all 24 bytes reach the cipher, which refuses them as one and a half
  // blocks.
  EXPECT_FALSE(Encrypt::decryptData(markerOnly, u"pw", &error));
  ExpectError(error, u"Decrypt", u"decrypt Error");
}

TEST(PasswordEncryptionTest, WrongPasswordFailsOrGivesOtherBytes) {
  const Data plain = Bytes("secret");
  const Data cipher = *Encrypt::encryptData(plain, u"right", nullptr);
  Error error;
  const std::optional<Data> wrong = Encrypt::decryptData(cipher, u"wrong", &error);
  // Under a wrong key the padding check normally fails, but the decrypted tail can look like valid
  // padding by chance. Both outcomes are accepted, as long as the plaintext does not come back.
  if (wrong) {
    EXPECT_NE(*wrong, plain);
  } else {
    ExpectError(error, u"Decrypt", u"decrypt Error");
  }
  // Five bytes are not a whole block, so this fails, and it must do so without writing through the
  // null error pointer.
  EXPECT_FALSE(Encrypt::decryptData(Bytes("short"), u"right", nullptr)) << "no error asked for";
}

TEST(GeneralWrapperTest, DesOfTheInputBufferMatchesTheOpensslTool) {
  // One typed character, padded, under the buffer's key with a zero IV.
  for (const std::string character : {"a", "1", "\xE2\x82\xAC"}) {
    // OpenSSL 3 keeps single DES in its legacy provider. Naming a provider stops the default one
    // from loading by itself, so both are named.
    const std::optional<Data> expected =
        RunOpenssl({"enc", "-des-cbc", "-K", Hex(Bytes(TASTRA_DES_KEY)), "-iv", "0000000000000000",
                    "-provider", "legacy", "-provider", "default"},
                   Bytes(character));
    ASSERT_TRUE(expected);
    const std::optional<Data> entry =
        Encrypt::encryptData(Bytes(character), kDES, kPKCS7, desKey, 8, std::nullopt, nullptr);
    ASSERT_TRUE(entry);
    // The characters take one or three bytes, and padding fills either up to a single 8-byte
    // block.
    EXPECT_EQ(entry->size(), 8u);
    EXPECT_EQ(*entry, *expected) << character;
    EXPECT_EQ(Encrypt::decryptData(*entry, kDES, kPKCS7, desKey, 8, std::nullopt, nullptr),
              Bytes(character));
  }
  // A full DES block gets a second block of padding, so the general wrapper must have allowed room
  // for 16 bytes.
  EXPECT_EQ(
      Encrypt::encryptData(Data(8, 'x'), kDES, kPKCS7, desKey, 8, std::nullopt, nullptr)->size(),
      16u);
}

TEST(GeneralWrapperTest, AlgorithmsModesAndIvs) {
  struct Case {
    uint32_t algorithm, options;
    std::u16string key;
    int64_t keySize;
    std::optional<std::u16string> iv;
  };
  // Key texts match the key size except in the LONGER row, where only the first 16 bytes may be
  // used. IV texts are one block long: 16 characters for AES, 8 for DES.
  const Case cases[] = {
      {kAES, kPKCS7, u"0123456789abcdef", 16, std::nullopt},
      {kAES, kPKCS7, u"0123456789abcdef", 16, u"fedcba9876543210"},
      {kAES, kPKCS7 | kECB, u"0123456789abcdef", 16, std::nullopt},
      // AES-192: 16 bytes need 32 bytes of room, more than the next
      // multiple of the key size; the room is reckoned in AES blocks.
      {kAES, kPKCS7, u"0123456789abcdef01234567", 24, std::nullopt},
      {kAES, kPKCS7, u"0123456789abcdef0123456789abcdef", 32, u"fedcba9876543210"},
      {kAES, kPKCS7, u"0123456789abcdefLONGER", 16, std::nullopt},
      {kDES, kPKCS7, u"bqrmhelk", 8, u"ivivivIV"},
      {k3DES, kPKCS7, u"0123456789abcdef01234567", 24, std::nullopt},
      {k3DES, kPKCS7 | kECB, u"0123456789abcdef01234567", 24, std::nullopt},
  };
  for (const Case& c : cases) {
    // Empty input, a part of a block, whole blocks for both block sizes, and one byte more than
    // whole blocks. These are the lengths at which too little output room would show.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{16}, size_t{33}}) {
      const Data plain(length, 'q');
      const std::optional<Data> cipher =
          Encrypt::encryptData(plain, c.algorithm, c.options, c.key, c.keySize, c.iv, nullptr);
      ASSERT_TRUE(cipher) << N(c.key) << " " << length;
      EXPECT_EQ(
          Encrypt::decryptData(*cipher, c.algorithm, c.options, c.key, c.keySize, c.iv, nullptr),
          plain)
          << N(c.key) << " " << length;
    }
  }
}

TEST(GeneralWrapperTest, ShortKeysAndIvsFailWithTheWrappersError) {
  struct Case {
    const char* what;
    uint32_t algorithm;
    std::u16string key;
    int64_t keySize;
    std::optional<std::u16string> iv;
  };
  // The short key texts and the key sizes of 0 and -8 are stopped by the wrapper's own check. The
  // short IV, the 16-byte DES key and the unknown algorithm get past it and are refused by the
  // cipher call, yet the caller must see the same error.
  const Case cases[] = {
      {"key text shorter than the key size", kDES, u"short", 8, std::nullopt},
      {"AES key text of 15 bytes", kAES, u"0123456789abcde", 16, std::nullopt},
      {"IV shorter than a block", kAES, u"0123456789abcdef", 16, u"0123456"},
      {"key size 0", kAES, u"0123456789abcdef", 0, std::nullopt},
      {"negative key size", kDES, u"bqrmhelk", -8, std::nullopt},
      {"key size the algorithm does not take", kDES, u"0123456789abcdef", 16, std::nullopt},
      {"unknown algorithm", 9, u"0123456789abcdef", 16, std::nullopt},
  };
  for (const Case& c : cases) {
    Error error;
    EXPECT_FALSE(
        Encrypt::encryptData(Bytes("data"), c.algorithm, kPKCS7, c.key, c.keySize, c.iv, &error))
        << c.what;
    ExpectError(error, u"Encrypt", u"Encrypt Error");
    // Cleared so that what is checked next was written by the decryption and not left over from
    // the encryption.
    error = Error();
    // 16 bytes are whole blocks for AES and DES alike, so the input's length cannot be what makes
    // the call fail.
    EXPECT_FALSE(
        Encrypt::decryptData(Data(16, 1), c.algorithm, kPKCS7, c.key, c.keySize, c.iv, &error))
        << c.what;
    ExpectError(error, u"Decrypt", u"Decrypt Error");
  }
}

// A public key parsed by OpenSSL: its modulus and exponent in hexadecimal.
std::pair<std::string, std::string> ParseRsaPublicKey(const Data& der) {
  // d2i_PublicKey moves `p` past what it has read, so comparing it with the end of the data also
  // catches stray bytes after the key. The empty pair returned then matches none of the expected
  // values.
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()));
  if (key == nullptr || p != der.data() + der.size()) return {};
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
  // BN_bn2hex allocates the strings, so they are copied into `result` before OPENSSL_free releases
  // them.
  char* nh = BN_bn2hex(n);
  char* eh = BN_bn2hex(e);
  std::pair<std::string, std::string> result(nh, eh);
  OPENSSL_free(nh);
  OPENSSL_free(eh);
  BN_free(n);
  BN_free(e);
  EVP_PKEY_free(key);
  return result;
}

// BN_bn2hex writes upper-case digits, so the expected bytes are brought to the same case before
// comparing.
std::string UpperHex(const Data& d) {
  std::string h = Hex(d);
  // toupper is defined only for unsigned char values and EOF, hence the inner cast.
  for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return h;
}

TEST(GenerateRsaPublicKeyTest, BuildsTheDerThatOpensslReadsBack) {
  struct Case {
    Data modulus;
    std::optional<Data> exponent;
    size_t size;
    Data head;
    std::string exponentHex;
  };
  Data m128(128);
  Data m64(64);
  for (size_t i = 0; i < 128; ++i) m128[i] = static_cast<uint8_t>(i * 13 + 7);
  for (size_t i = 0; i < 64; ++i) m64[i] = static_cast<uint8_t>(i * 29 + 3);
  // The first bytes are set to choose the case: C0 has the high bit and needs a zero byte in
  // front, 40 does not. Neither is zero, so the number OpenSSL reads back keeps its full length in
  // hexadecimal.
  m128[0] = 0xC0;
  m64[0] = 0x40;
  Data m300(300, 0x5A);
  // For 64 bytes the modulus takes 2 + 64 and the default exponent 5, so the body is 71 (47 in
  // hexadecimal) and the whole 73; the one-byte exponent saves two. For 300 bytes (012C) the body
  // is 4 + 300 + 5 = 309 (0135), and a 4-byte header makes 313.
  const Case cases[] = {
      {m128, std::nullopt, 140, {0x30, 0x81, 0x89, 0x02, 0x81, 0x81, 0x00, 0xC0}, "010001"},
      {m64, std::nullopt, 73, {0x30, 0x47, 0x02, 0x40, 0x40}, "010001"},
      {m64, Data{0x03}, 71, {0x30, 0x45, 0x02, 0x40, 0x40}, "03"},
      {m300,
       Data{0x01, 0x00, 0x01},
       313,
       {0x30, 0x82, 0x01, 0x35, 0x02, 0x82, 0x01, 0x2C, 0x5A},
       "010001"},
  };
  for (const Case& c : cases) {
    const Data der = Encrypt::generateRSAPublicKeyWithModulus(c.modulus, c.exponent);
    EXPECT_EQ(der.size(), c.size);
    EXPECT_EQ(Data(der.begin(), der.begin() + static_cast<long>(c.head.size())), c.head);
    const auto [n, e] = ParseRsaPublicKey(der);
    EXPECT_EQ(n, UpperHex(c.modulus));
    EXPECT_EQ(e, c.exponentHex);
  }
  // An exponent of 128 bytes or more takes the long length form too.
  const Data der = Encrypt::generateRSAPublicKeyWithModulus(m64, Data(130, 0x11));
  // The exponent field is 02 81 82 and 130 bytes, 133 in all at the end of the key. The slice
  // takes its first four bytes: the header and one byte of the value.
  const Data tail(der.end() - 133, der.end() - 129);
  EXPECT_EQ(tail, (Data{0x02, 0x81, 0x82, 0x11}));
}

// Modulus and exponent of the tests' key pair in standard Base64.
struct TestKey {
  std::u16string modulus;
  std::u16string exponent;
};

// Gives empty texts when the key file cannot be opened or read, which is why tests assert that the
// modulus is not empty before relying on it.
TestKey ReadTestKey() {
  FILE* f = std::fopen(TEST_PRIVATE_KEY, "r");
  EVP_PKEY* key = f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr;
  if (f) std::fclose(f);
  if (key == nullptr) return {};
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
  // BN_num_bytes counts no leading zero byte, so the modulus is passed on without one and the
  // tested code has to add it where DER needs it.
  Data nb(static_cast<size_t>(BN_num_bytes(n)));
  Data eb(static_cast<size_t>(BN_num_bytes(e)));
  BN_bn2bin(n, nb.data());
  BN_bn2bin(e, eb.data());
  BN_free(n);
  BN_free(e);
  EVP_PKEY_free(key);
  return {Base64::encode(nb), Base64::encode(eb)};
}

// Stores keys; leaves the keychain as it found it.
class RsaEncryptDataTest : public testing::Test {
  test::KeychainScope keychain_;
};

// Stores keys; leaves the keychain as it found it.
class EncryptKeychainTest : public testing::Test {
  test::KeychainScope keychain_;
};

TEST_F(RsaEncryptDataTest, EncryptsUnderTheKeyItIsGiven) {
  const TestKey key = ReadTestKey();
  ASSERT_FALSE(key.modulus.empty());
  // Filled beforehand to show that rsaEncryptData leaves its error argument alone.
  Error untouched{u"keep", 7, u"keep"};
  // The exponent is given, absent and undecodable in turn. The last two fall back to 65537, so
  // decrypting them works only because the test key has that exponent too.
  for (const std::optional<std::u16string>& exponent :
       {std::optional<std::u16string>(key.exponent), std::optional<std::u16string>(),
        std::optional<std::u16string>(u"AQA")}) {  // does not decode: 65537
    const Data plain = Bytes("AAA12345secret");
    const std::optional<Data> cipher =
        Encrypt::rsaEncryptData(plain, key.modulus, exponent, &untouched);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 128u);
    EXPECT_EQ(test::DecryptWithTestKey(*cipher), plain);
  }
  EXPECT_EQ(untouched.domain, u"keep");
  EXPECT_TRUE(Encrypt::getPublicKeyRef());
  // PKCS #1 v1.5 padding takes at least 11 bytes, so this 128-byte modulus holds at most 117 bytes
  // of data. 117 must pass and 118 must fail.
  EXPECT_FALSE(Encrypt::rsaEncryptData(Data(118, 'x'), key.modulus, key.exponent, nullptr));
  EXPECT_TRUE(Encrypt::rsaEncryptData(Data(117, 'x'), key.modulus, key.exponent, nullptr));
}

TEST_F(RsaEncryptDataTest, ANewModulusReplacesTheStoredKey) {
  const TestKey key = ReadTestKey();
  ASSERT_FALSE(key.modulus.empty());
  // First a key of another modulus, then the tests' key: the second call
  // must use the second key.
  EVP_PKEY* other = EVP_RSA_gen(1024);
  BIGNUM* n = nullptr;
  EVP_PKEY_get_bn_param(other, OSSL_PKEY_PARAM_RSA_N, &n);
  Data nb(static_cast<size_t>(BN_num_bytes(n)));
  BN_bn2bin(n, nb.data());
  BN_free(n);
  EVP_PKEY_free(other);
  // Stores the other key first. Were it still in use for the second call, the tests' private key
  // could not recover "second".
  ASSERT_TRUE(Encrypt::rsaEncryptData(Bytes("first"), Base64::encode(nb), std::nullopt, nullptr));
  const std::optional<Data> cipher =
      Encrypt::rsaEncryptData(Bytes("second"), key.modulus, key.exponent, nullptr);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(test::DecryptWithTestKey(*cipher), Bytes("second"));
}

// The absent and empty values are turned away before decoding. "AAAA" is valid Base64 for three
// zero bytes, so it gets as far as building a key, but no usable RSA key comes of it.
TEST_F(RsaEncryptDataTest, ModulusThatIsMissingOrNoKey) {
  for (const std::optional<std::u16string>& modulus :
       {std::optional<std::u16string>(), std::optional<std::u16string>(u""),
        std::optional<std::u16string>(u"abc"), std::optional<std::u16string>(u"===="),
        std::optional<std::u16string>(u"AAAA")}) {
    EXPECT_FALSE(Encrypt::rsaEncryptData(Bytes("x"), modulus, std::nullopt, nullptr))
        << N(modulus.value_or(u"(absent)"));
  }
}

TEST_F(EncryptKeychainTest, StoresUnderItsOwnTagWhateverTagIsGiven) {
  const TestKey key = ReadTestKey();
  const Data der = Encrypt::generateRSAPublicKeyWithModulus(*Base64::decode(key.modulus),
                                                            *Base64::decode(key.exponent));
  // The tag must start out empty, or the check after the add would prove nothing.
  EXPECT_FALSE(Encrypt::getPublicKeyRef());
  ASSERT_TRUE(Encrypt::addPeerPublicKey(u"ignored", der));
  EXPECT_TRUE(Encrypt::getPublicKeyRef());
  // A failed add is not harmless to the stored key: the old item goes before the new one is tried,
  // so afterwards there is none.
  EXPECT_FALSE(Encrypt::addPeerPublicKey(u"ignored", Bytes("not a key")));
  EXPECT_FALSE(Encrypt::getPublicKeyRef()) << "the earlier item was deleted first";
  EXPECT_FALSE(Encrypt::getKeyRefWithPersistentKeyRef(Bytes("nothing")));
}

}  // namespace
}  // namespace tastra
