/*
 * Checks the keychain's item calls and RSA encryption, with OpenSSL as the other party. Each test
 * gets a fresh key pair; its public half goes in through SecItemAdd under a tag and comes back
 * from SecItemCopyMatching as a SecKeyRef. What SecKeyEncrypt makes with that reference is
 * decrypted by the private half, which stays in the fixture. The tests use different tags, so an
 * item that one leaves stored does not collide with another's.
 */
#include "platform/security/keychain.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace security {
namespace {

using foundation::Data;

Data Bytes(const std::string& s) { return Data(s.begin(), s.end()); }

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// A fresh key pair and its public half as DER RSAPublicKey.
class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1024 bits are 128 bytes, the block size and the buffer length used throughout the tests.
    pair_.reset(EVP_RSA_gen(1024));
    ASSERT_TRUE(pair_);
    // Given a null pointer, i2d_PublicKey allocates the buffer itself, so it has to be released
    // with OPENSSL_free once copied.
    unsigned char* der = nullptr;
    const int length = i2d_PublicKey(pair_.get(), &der);
    ASSERT_GT(length, 0);
    publicDer_.assign(der, der + length);
    OPENSSL_free(der);
  }

  // A failure is recorded as an expectation and gives empty data. That expectation alone tells a
  // failed decryption from a correctly decrypted empty message.
  Data Decrypt(const Data& cipher) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pair_.get(), nullptr);
    Data plain(128);
    size_t length = plain.size();
    const bool ok = EVP_PKEY_decrypt_init(ctx) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                    EVP_PKEY_decrypt(ctx, plain.data(), &length, cipher.data(), cipher.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    EXPECT_TRUE(ok);
    // EVP_PKEY_decrypt takes the capacity in length and leaves the size of the message there.
    plain.resize(ok ? length : 0);
    return plain;
  }

  static KeyQuery Tagged(const std::string& tag) {
    KeyQuery q;
    q.applicationTag = Bytes(tag);
    return q;
  }

  Pkey pair_;
  Data publicDer_;
};

TEST_F(KeychainTest, AddFindDeleteByTag) {
  KeyQuery add = Tagged("one");
  add.valueData = publicDer_;
  add.returnPersistentRef = true;
  Data persistent;
  ASSERT_EQ(SecItemAdd(add, &persistent), errSecSuccess);
  EXPECT_FALSE(persistent.empty());
  EXPECT_EQ(SecItemAdd(add, &persistent), errSecDuplicateItem);

  KeyQuery find = Tagged("one");
  find.returnRef = true;
  SecKeyRef byTag;
  ASSERT_EQ(SecItemCopyMatching(find, &byTag), errSecSuccess);
  EXPECT_EQ(SecKeyGetBlockSize(byTag), 128u);

  KeyQuery byRef;
  byRef.valuePersistentRef = persistent;
  byRef.returnRef = true;
  SecKeyRef found;
  ASSERT_EQ(SecItemCopyMatching(byRef, &found), errSecSuccess);
  // Both lookups, by tag and by persistent reference, must lead to equal references.
  EXPECT_EQ(found, byTag);

  EXPECT_EQ(SecItemCopyMatching(
                [] {
                  KeyQuery q = Tagged("two");
                  q.returnRef = true;
                  return q;
                }(),
                &found),
            errSecItemNotFound);

  ASSERT_EQ(SecItemDelete(Tagged("one")), errSecSuccess);
  EXPECT_EQ(SecItemDelete(Tagged("one")), errSecItemNotFound);
  EXPECT_EQ(SecItemCopyMatching(find, &found), errSecItemNotFound);
  EXPECT_EQ(SecItemCopyMatching(byRef, &found), errSecItemNotFound);
  EXPECT_EQ(SecKeyGetBlockSize(byTag), 128u) << "a held reference outlives its item";
}

TEST_F(KeychainTest, RejectsWhatIsNotAnRsaPublicKey) {
  Data trailing = publicDer_;
  trailing.push_back(0);
  // Nothing at all, bytes that are not DER, a key one byte short and a key with one byte too many.
  // The last shows that the whole value must be used up by decoding.
  for (const Data& value :
       {Data(), Bytes("not a key"), Data(publicDer_.begin(), publicDer_.end() - 1), trailing}) {
    KeyQuery add = Tagged("bad");
    add.valueData = value;
    EXPECT_EQ(SecItemAdd(add, nullptr), errSecDecode);
  }
  KeyQuery noTag;
  noTag.valueData = publicDer_;
  EXPECT_EQ(SecItemAdd(noTag, nullptr), errSecParam);
}

TEST_F(KeychainTest, EncryptsWithPkcs1Padding) {
  KeyQuery add = Tagged("enc");
  add.valueData = publicDer_;
  ASSERT_EQ(SecItemAdd(add, nullptr), errSecSuccess);
  KeyQuery find = Tagged("enc");
  find.returnRef = true;
  SecKeyRef key;
  ASSERT_EQ(SecItemCopyMatching(find, &key), errSecSuccess);

  // PKCS #1 v1.5 padding takes at least 11 bytes of the block, so the longest message is 128 - 11
  // = 117 bytes, and 118 is refused below.
  for (const size_t length : {size_t{0}, size_t{1}, size_t{117}}) {
    const Data plain(length, 'p');
    Data cipher(128);
    size_t cipherLength = cipher.size();
    ASSERT_EQ(SecKeyEncrypt(key, kSecPaddingPKCS1, plain.data(), plain.size(), cipher.data(),
                            &cipherLength),
              errSecSuccess);
    EXPECT_EQ(cipherLength, 128u);
    EXPECT_EQ(Decrypt(cipher), plain);
  }
  const Data tooLong(118, 'p');
  Data cipher(128);
  size_t cipherLength = cipher.size();
  EXPECT_EQ(SecKeyEncrypt(key, kSecPaddingPKCS1, tooLong.data(), tooLong.size(), cipher.data(),
                          &cipherLength),
            errSecParam);
  // The output needs the full 128 bytes however short the message is; here it is one byte.
  cipherLength = 127;
  EXPECT_EQ(SecKeyEncrypt(key, kSecPaddingPKCS1, tooLong.data(), 1, cipher.data(), &cipherLength),
            errSecParam);
  // Room enough again, so that the padding value is the only thing left to refuse.
  cipherLength = 128;
  EXPECT_EQ(SecKeyEncrypt(key, 0, tooLong.data(), 1, cipher.data(), &cipherLength), errSecParam);
  EXPECT_EQ(
      SecKeyEncrypt(nullptr, kSecPaddingPKCS1, tooLong.data(), 1, cipher.data(), &cipherLength),
      errSecParam);
}

}  // namespace
}  // namespace security
