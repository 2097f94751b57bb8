/*
 * Encrypts through QELPasswordEncrypt, decrypts with the test key and compares the plain bytes,
 * because random padding makes the encrypted text itself unpredictable. The size limits rest on a
 * 128-byte key block, of which PKCS #1 v1.5 padding takes at least 11 bytes and leaves 117. The
 * tests share the global publicKeyIdentifier, so a test that changes it has to put it back.
 */
#include "SKeyboard/Logic/password_encrypt.h"

#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "mobile-keyboard/testing/test_support.h"

namespace tastra {
namespace {

using foundation::Data;
using test::Bytes;
using test::N;

// An input pair and the plain UTF-8 block that decryption has to give back.
struct BlockCase {
  std::optional<std::u16string> password;
  std::optional<std::u16string> clientNo;
  std::string block;
};

// Stores keys; leaves the keychain as it found it.
class QELPasswordEncryptTest : public testing::Test {
  test::KeychainScope keychain_;
};

TEST_F(QELPasswordEncryptTest, BlockIsPrefixClientSuffixAndPassword) {
  // The client number ending in two Chinese characters and "abc" shows that the suffix is five
  // characters, here nine bytes. The last case fills the block exactly: 3 + 5 + 109 = 117 bytes.
  const BlockCase cases[] = {
      {u"", u"9222000000012345", "AAA12345"},
      {std::nullopt, u"9222000000012345", "AAA12345"},
      {u"pass123", u"12345", "AAA12345pass123"},
      {u"pass123", u"1234", "AAA11111pass123"},
      {u"pass123", std::nullopt, "AAA11111pass123"},
      {u"pass123", u"", "AAA11111pass123"},
      {u"\u4E2D\u6587", u"ab12345", "AAA12345\xE4\xB8\xAD\xE6\x96\x87"},
      {u"\u20AC\u2022", u"12345", "AAA12345\xE2\x82\xAC\xE2\x80\xA2"},
      {u"\u00A3\u00A5", u"12345", "AAA12345\xC2\xA3\xC2\xA5"},
      {u"x", u"no\u4E2D\u6587abc",
       "AAA\xE4\xB8\xAD\xE6\x96\x87"
       "abcx"},
      {std::u16string(109, u'p'), u"12345", "AAA12345" + std::string(109, 'p')},
  };
  for (const BlockCase& c : cases) {
    const std::u16string result = QELPasswordEncrypt::encrypt(c.password, c.clientNo);
    ASSERT_EQ(result.size(), 172u) << c.block;
    // 128 is not a multiple of 3, so the Base64 text ends in padding, which this alphabet writes
    // as '_'.
    EXPECT_EQ(result.back(), u'_');
    EXPECT_EQ(result.find_first_not_of(
                  u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-_"),
              std::u16string::npos)
        << N(result);
    EXPECT_EQ(test::DecryptResultWithTestKey(result), Bytes(c.block)) << c.block;
  }
  EXPECT_EQ(test::DecryptResultWithTestKey(QELPasswordEncrypt::encrypt(u"abc")),
            Bytes("AAA11111abc"));
}

// The limit counts UTF-8 bytes, not characters. 110 letters make 3 + 5 + 110 = 118 bytes, one too
// many, and 40 euro signs of three bytes each make 128.
TEST_F(QELPasswordEncryptTest, BlocksBeyondOneRsaBlockGiveTheEmptyText) {
  EXPECT_EQ(QELPasswordEncrypt::encrypt(std::u16string(110, u'p'), u"12345"), u"");
  EXPECT_EQ(QELPasswordEncrypt::encrypt(std::u16string(40, u'\u20AC'), u"12345"), u"");
  EXPECT_EQ(QELPasswordEncrypt::encrypt(std::u16string(5000, u'p'), u"12345"), u"");
  EXPECT_EQ(QELPasswordEncrypt::encrypt(std::u16string(1, u'\xD800'), u"12345"), u"")
      << "a text without UTF-8 form cannot be encrypted";
}

TEST_F(QELPasswordEncryptTest, EveryCallDiffers) {
  // PKCS #1 v1.5 encryption fills the block with fresh random bytes, so equal input must not give
  // equal text.
  EXPECT_NE(QELPasswordEncrypt::encrypt(u"same", u"12345"),
            QELPasswordEncrypt::encrypt(u"same", u"12345"));
}

TEST_F(QELPasswordEncryptTest, EncryptData) {
  const std::optional<Data> cipher = QELPasswordEncrypt::encryptData(Data(117, 'b'));
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->size(), 128u);
  EXPECT_EQ(test::DecryptWithTestKey(*cipher), Data(117, 'b'));
  EXPECT_FALSE(QELPasswordEncrypt::encryptData(Data(118, 'b')));
  EXPECT_TRUE(QELPasswordEncrypt::getPublicKeyRef()) << "stored under publicKeyIdentifier";
  EXPECT_FALSE(QELPasswordEncrypt::error());
}

TEST_F(QELPasswordEncryptTest, EncryptLongDataInPiecesOf53) {
  struct Case {
    size_t length;
    size_t encrypted;
  };
  // The sizes are the number of pieces times 128: 106 bytes make two full pieces, one byte more
  // starts a third, and no bytes make no piece but still a present result.
  for (const Case c : {Case{106, 256}, Case{107, 384}, Case{1, 128}, Case{0, 0}}) {
    Data plain(c.length);
    // Counting values, all different at these lengths, make a lost or swapped piece show up in the
    // final comparison.
    for (size_t i = 0; i < c.length; ++i) plain[i] = static_cast<uint8_t>(i);
    const std::optional<Data> cipher = QELPasswordEncrypt::encryptLongData(plain);
    ASSERT_TRUE(cipher) << c.length;
    ASSERT_EQ(cipher->size(), c.encrypted) << c.length;
    Data joined;
    // Encrypted pieces are split every 128 bytes, the key's block size, and not every 53, which is
    // the size of the plain pieces.
    for (size_t off = 0; off < cipher->size(); off += 128) {
      const std::optional<Data> piece =
          test::DecryptWithTestKey(Data(cipher->begin() + static_cast<long>(off),
                                        cipher->begin() + static_cast<long>(off + 128)));
      ASSERT_TRUE(piece);
      EXPECT_LE(piece->size(), 53u);
      joined.insert(joined.end(), piece->begin(), piece->end());
    }
    EXPECT_EQ(joined, plain);
  }
}

TEST_F(QELPasswordEncryptTest, NoKeyNoResult) {
  // A tag that cannot be stored leaves no key to encrypt with: the long data
  // gives no partial result and the password the empty text.
  publicKeyIdentifier = std::u16string(1, u'\xD800');
  EXPECT_FALSE(QELPasswordEncrypt::encryptLongData(Data(106, 'x')));
  EXPECT_EQ(QELPasswordEncrypt::encrypt(u"abc", u"12345"), u"");
  // Later tests in the same process use this global tag. The checks above are EXPECT, which carry
  // on after a failure, so this line is still reached.
  publicKeyIdentifier = u"vfowsl";
}

TEST_F(QELPasswordEncryptTest, KeychainOperationsUnderAGivenTag) {
  const Data notAKey = Bytes("not a key");
  EXPECT_FALSE(QELPasswordEncrypt::addPeerPublicKey(u"tag", notAKey));
  // The failed store used another tag, so nothing is found under publicKeyIdentifier until
  // encryptData below stores the key there.
  EXPECT_FALSE(QELPasswordEncrypt::getPublicKeyRef());
  ASSERT_TRUE(QELPasswordEncrypt::encryptData(Bytes("x")));
  const security::SecKeyRef stored = QELPasswordEncrypt::getPublicKeyRef();
  ASSERT_TRUE(stored);
  EXPECT_EQ(security::SecKeyGetBlockSize(stored), 128u);
  EXPECT_FALSE(QELPasswordEncrypt::getKeyRefWithPersistentKeyRef(Bytes("nothing")));
  QELPasswordEncrypt::tt();
}

}  // namespace
}  // namespace tastra
