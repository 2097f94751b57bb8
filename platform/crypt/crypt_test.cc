/*
 * Checks the crypt functions against published digests, a published RC4 vector and OpenSSL used
 * directly. Most tests share a fixture that acquires a provider before the test and releases it
 * afterwards, so each test destroys its own hashes and keys before it ends. The helpers wrap a
 * whole hash life cycle, from creation to destruction, because a hash takes no data after its
 * value is read. Signature tests make their own key pairs and sign with OpenSSL, then turn the
 * signature round into the byte order that VerifySignature expects.
 */
#include "platform/crypt/crypt.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/openssl/library_context.h"
#include "sandbox/testing/environment_setting.h"

namespace crypto {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Hex(const unsigned char* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 15];
  }
  return hex;
}

// Runs one text through a new hash and returns its digest in hex, or an empty string when the hash
// cannot be created.
std::string HashHex(Provider* provider, Algorithm algorithm, const std::string& text) {
  Hash* hash = CreateHash(provider, algorithm);
  EXPECT_NE(hash, nullptr);
  if (hash == nullptr) return "";
  EXPECT_TRUE(HashData(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  unsigned char value[64];
  size_t length = 0;
  EXPECT_TRUE(GetHashValue(hash, value, sizeof(value), &length));
  DestroyHash(hash);
  return Hex(value, length);
}

class CryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider_ = AcquireContext();
    ASSERT_NE(provider_, nullptr);
  }
  // GoogleTest calls this even when the assertion in SetUp fails; provider_ is then null, and
  // releasing null does nothing.
  void TearDown() override { ReleaseContext(provider_); }
  Provider* provider_ = nullptr;
};

TEST_F(CryptTest, KnownDigests) {
  struct Case {
    Algorithm algorithm;
    std::string text;
    std::string hex;
  };
  // The long text has 56 bytes: with SHA-1's padding byte and 8-byte length that makes 65, one
  // more than a block, so it also covers padding that spills into a second block.
  const Case cases[] = {
      {kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {kSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {kSha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HashHex(provider_, c.algorithm, c.text), c.hex) << c.text;
  }
}

TEST_F(CryptTest, HashTakesNoDataAfterItsValueAndKeepsTheValue) {
  Hash* hash = CreateHash(provider_, kSha1);
  ASSERT_NE(hash, nullptr);
  const unsigned char abc[] = {'a', 'b', 'c'};
  ASSERT_TRUE(HashData(hash, abc, 3));
  unsigned char first[20], second[20];
  size_t length = 0;
  ASSERT_TRUE(GetHashValue(hash, first, sizeof(first), &length));
  EXPECT_EQ(length, 20u);
  EXPECT_FALSE(HashData(hash, abc, 3));
  ASSERT_TRUE(GetHashValue(hash, second, sizeof(second), &length));
  EXPECT_EQ(std::memcmp(first, second, 20), 0);
  // One byte less than a SHA-1 value needs.
  unsigned char small[19];
  EXPECT_FALSE(GetHashValue(hash, small, sizeof(small), &length));
  DestroyHash(hash);
}

TEST(CryptNoProviderTest, EverythingFailsWithoutAProvider) {
  EXPECT_EQ(CreateHash(nullptr, kSha1), nullptr);
  const unsigned char der[] = {0x30, 0x00};
  EXPECT_EQ(ImportPublicKeyInfo(nullptr, der, sizeof(der)), nullptr);
  EXPECT_EQ(DeriveRc4Key(nullptr, nullptr), nullptr);
  EXPECT_FALSE(HashData(nullptr, der, 1));
  // A length of 0 succeeds with an RC4 key, but the key is checked first, so null still fails.
  EXPECT_FALSE(Encrypt(nullptr, nullptr, 0));
  ReleaseContext(nullptr);
  DestroyHash(nullptr);
  DestroyKey(nullptr);
}

// RC4 as OpenSSL itself computes it, in a library context of the test's own.
Bytes ReferenceRc4(const Bytes& key, const Bytes& plain) {
  // Declared first so that it is destroyed last, after the cipher fetched from it.
  const ossl::LibraryContext library;
  const ossl::Ptr<EVP_CIPHER> rc4(EVP_CIPHER_fetch(library.get(), "RC4", nullptr));
  const ossl::Ptr<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new());
  Bytes out(plain.size() + 16);
  int n = 0, m = 0;
  // No key length is passed: OpenSSL reads RC4's default of 16 bytes, so key must hold at least
  // that many.
  EXPECT_EQ(EVP_EncryptInit_ex2(cipher.get(), rc4.get(), key.data(), nullptr, nullptr), 1);
  EXPECT_EQ(
      EVP_EncryptUpdate(cipher.get(), out.data(), &n, plain.data(), static_cast<int>(plain.size())),
      1);
  EXPECT_EQ(EVP_EncryptFinal_ex(cipher.get(), out.data() + n, &m), 1);
  // RC4 writes as many bytes as it reads and the final step adds none, so this cuts off the 16
  // spare bytes.
  out.resize(static_cast<size_t>(n + m));
  return out;
}

TEST_F(CryptTest, Rc4KeyIsTheMd5OfTheTextFromTheStartOfTheKeyStream) {
  const std::string keyText = "merchant key 1234";
  const Bytes plain = ToBytes("0000012345|payer<$QelSplitter$>payee and more bytes to run on");
  Hash* md5 = CreateHash(provider_, kMd5);
  ASSERT_NE(md5, nullptr);
  ASSERT_TRUE(
      HashData(md5, reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size()));
  Key* key = DeriveRc4Key(provider_, md5);
  ASSERT_NE(key, nullptr);
  unsigned char digest[16];
  size_t length = 0;
  // The value can still be read after the derivation has finished the hash, and it serves as the
  // key for the reference.
  ASSERT_TRUE(GetHashValue(md5, digest, sizeof(digest), &length));
  DestroyHash(md5);

  // Every call starts the key stream afresh.
  for (int round = 0; round < 2; ++round) {
    // Each round starts from the plain text again; a key stream that ran on from the first round
    // would make the second differ.
    Bytes data = plain;
    ASSERT_TRUE(Encrypt(key, data.data(), data.size()));
    EXPECT_EQ(data, ReferenceRc4(Bytes(digest, digest + 16), plain));
  }
  DestroyKey(key);
}

TEST_F(CryptTest, Rc4FromPublishedVector) {
  // RC4 with the 128-bit key 01..10: the first 16 bytes of its key stream.
  const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Encrypting zeros gives the key stream itself, as x XOR 0 = x. This checks the reference
  // function that the test above relies on.
  EXPECT_EQ(Hex(ReferenceRc4(key, Bytes(16, 0)).data(), 16), "9ac7cc9a609d1ef7b2932899cde41b97");
}

TEST_F(CryptTest, DerivedKeyOnlyEncryptsAndImportedKeyOnlyVerifies) {
  Hash* sha1 = CreateHash(provider_, kSha1);
  // No data was added, so the key comes from the SHA-1 of the empty text.
  Key* rc4 = DeriveRc4Key(provider_, sha1);  // 20 bytes of value: the first 16 serve
  ASSERT_NE(rc4, nullptr);
  // Refused because a derived key holds no public key, before the signature is looked at.
  EXPECT_FALSE(VerifySignature(sha1, nullptr, 0, rc4));
  DestroyKey(rc4);
  DestroyHash(sha1);
}

TEST(CryptLegacyMissingTest, ContextStillHashesButHasNoRc4) {
  // A module directory without the legacy provider in it.
  const sandbox::EnvironmentSetting modules("OPENSSL_MODULES", "/nonexistent-module-directory");
  Provider* provider = AcquireContext();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(HashHex(provider, kSha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  Hash* md5 = CreateHash(provider, kMd5);
  EXPECT_EQ(DeriveRc4Key(provider, md5), nullptr);
  DestroyHash(md5);
  ReleaseContext(provider);
}

TEST(CryptDefaultContextTest, OwnContextLeavesTheDefaultContextAlone) {
  Provider* provider = AcquireContext();
  ASSERT_NE(provider, nullptr);
  // A null context means the process's default one, where the legacy provider must not show up
  // although AcquireContext has just set up its own context.
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
  ReleaseContext(provider);
}

// An RSA key pair made for the test, its public half as DER SubjectPublicKeyInfo.
struct KeyPair {
  EVP_PKEY* pkey = nullptr;
  Bytes der;
  explicit KeyPair(unsigned bits) {
    pkey = EVP_RSA_gen(bits);
    EXPECT_NE(pkey, nullptr);
    // Starting from null makes i2d_PUBKEY allocate the buffer, which is why OPENSSL_free releases
    // it below.
    unsigned char* out = nullptr;
    const int n = i2d_PUBKEY(pkey, &out);
    EXPECT_GT(n, 0);
    der.assign(out, out + n);
    OPENSSL_free(out);
  }
  ~KeyPair() { EVP_PKEY_free(pkey); }
  // Signs the SHA-1 of data with RSA's default PKCS #1 v1.5 padding. The result has its most
  // significant byte first, the opposite of what VerifySignature takes.
  Bytes Sign(const Bytes& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    EXPECT_EQ(EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, pkey), 1);
    // With no output buffer this only reports the room needed, such as 128 bytes for a 1024-bit
    // key; the second call signs.
    EXPECT_EQ(EVP_DigestSign(context, nullptr, &length, data.data(), data.size()), 1);
    Bytes signature(length);
    EXPECT_EQ(EVP_DigestSign(context, signature.data(), &length, data.data(), data.size()), 1);
    EVP_MD_CTX_free(context);
    return signature;
  }
};

// Hashes the data anew for each attempt, since VerifySignature finishes the hash it is given.
bool Verify(Provider* provider, Key* key, const Bytes& data, Bytes signature) {
  Hash* hash = CreateHash(provider, kSha1);
  EXPECT_TRUE(HashData(hash, data.data(), data.size()));
  const bool ok = VerifySignature(hash, signature.data(), signature.size(), key);
  DestroyHash(hash);
  return ok;
}

TEST_F(CryptTest, VerifiesSignaturesLeastSignificantByteFirst) {
  // Even 512 bits are enough: the 35-byte DigestInfo of a SHA-1 value and 11 bytes of padding make
  // 46 of the 64 bytes.
  for (unsigned bits : {512u, 1024u}) {
    KeyPair pair(bits);
    Key* key = ImportPublicKeyInfo(provider_, pair.der.data(), pair.der.size());
    ASSERT_NE(key, nullptr);
    const Bytes data = ToBytes("Succeed=Y&BillNo=000000&Amount=12.00");
    const Bytes signature = pair.Sign(data);
    const Bytes reversed(signature.rbegin(), signature.rend());
    EXPECT_TRUE(Verify(provider_, key, data, reversed)) << bits;
    // The signature as OpenSSL wrote it has the right length but the wrong byte order, so it must
    // fail.
    EXPECT_FALSE(Verify(provider_, key, data, signature)) << bits;
    Bytes otherData = data;
    // Flips the lowest bit of the first letter, turning S into R, so the digest no longer matches.
    otherData[0] ^= 1;
    EXPECT_FALSE(Verify(provider_, key, otherData, reversed)) << bits;
    // One byte short, so its length no longer equals the key's; the next line tries a signature of
    // no bytes.
    EXPECT_FALSE(Verify(provider_, key, data, Bytes(reversed.begin() + 1, reversed.end()))) << bits;
    EXPECT_FALSE(Verify(provider_, key, data, Bytes())) << bits;
    DestroyKey(key);
  }
}

TEST_F(CryptTest, ImportRefusesWhatIsNotAnRsaSubjectPublicKeyInfo) {
  KeyPair pair(512);
  EVP_PKEY* ec = EVP_EC_gen("P-256");
  ASSERT_NE(ec, nullptr);
  unsigned char* ecDer = nullptr;
  const int ecLength = i2d_PUBKEY(ec, &ecDer);
  ASSERT_GT(ecLength, 0);
  // In order: no bytes, refused before decoding; text that is not DER; a valid RSA key cut short
  // by one byte; and a well-formed elliptic curve key, which decodes and is refused only for its
  // kind.
  const Bytes cases[] = {
      Bytes(),
      ToBytes("not a key at all"),
      Bytes(pair.der.begin(), pair.der.end() - 1),
      Bytes(ecDer, ecDer + ecLength),
  };
  for (const Bytes& der : cases) {
    EXPECT_EQ(ImportPublicKeyInfo(provider_, der.data(), der.size()), nullptr) << der.size();
  }
  OPENSSL_free(ecDer);
  EVP_PKEY_free(ec);
}

}  // namespace
}  // namespace crypto
