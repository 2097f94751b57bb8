/*
 * Checks CCryptKey against the sandbox's own RC4, Base64 and signing helpers: encryption under a
 * derived key, the lengths of the encoded text, and signature checks with an imported key. Other
 * tests cover an empty key and a missing provider, where operations must fail without leaving a
 * handle behind. The last test changes the global provider context and restores it.
 */
#include "crypt_key.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "crypt_hash.h"
#include "gtest/gtest.h"
#include "sandbox/testing/test_keys.h"

namespace melvane {
namespace {

using sandbox::Bytes;
using sandbox::TestKeyPair;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The cases include an empty key text, which still yields a usable key, and one with bytes above
// 0x7f, which must reach the hash unchanged.
TEST(CCryptKeyTest, DerivedKeyIsRc4UnderTheMd5OfTheText) {
  const struct {
    std::string key;
    std::string plain;
  } cases[] = {
      {"merchant key", "0000012345|payer<$QelSplitter$>payee"},
      {"", "x"},
      {"\xc9\xcc\xbb\xa7", std::string(300, 'p')},  // a GBK key text
  };
  for (const auto& c : cases) {
    CCryptKey key;
    key.DeriveFromText(c.key.c_str());
    ASSERT_NE(key.handle, nullptr);
    Bytes data = ToBytes(c.plain);
    ASSERT_EQ(key.Encrypt(data.data(), static_cast<unsigned>(data.size())), 1);
    EXPECT_EQ(data, sandbox::Rc4OfMd5(c.key, ToBytes(c.plain))) << c.key;
  }
}

TEST(CCryptKeyTest, EncryptToBase64LengthsAndText) {
  // One or two bytes left over after the groups of three still take four characters: 103 is 34
  // groups and one byte, so 35 * 4 = 140. No bytes give an empty text.
  const struct {
    int length;
    int characters;
  } cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 8}, {103, 140}, {0, 0}};
  for (const auto& c : cases) {
    CCryptKey key;
    key.DeriveFromText("k");
    Bytes data(static_cast<size_t>(c.length), 'a');
    int length = c.length;
    char* text = nullptr;
    ASSERT_EQ(key.EncryptToBase64(data.data(), &length, &text), 1) << c.length;
    EXPECT_EQ(length, c.characters);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(c.characters));
    // The call has encrypted data in place, so the expected text is built from a new run of the
    // same plain bytes.
    EXPECT_EQ(std::string(text),
              sandbox::StarBase64(sandbox::Rc4OfMd5("k", Bytes(data.size(), 'a'))));
    std::free(text);
  }
}

TEST(CCryptKeyTest, EmptyKeyDoesNotEncrypt) {
  CCryptKey key;
  unsigned char data[3] = {1, 2, 3};
  EXPECT_EQ(key.Encrypt(data, 3), 0);
  int length = 3;
  char* text = nullptr;
  EXPECT_EQ(key.EncryptToBase64(data, &length, &text), 0);
  // The block was allocated before the encryption failed, so it is released here even though the
  // call returned 0.
  std::free(text);
}

TEST(CCryptKeyTest, ImportKeepsTheFirstKey) {
  TestKeyPair first(512);
  CCryptKey key;
  const Bytes garbage = ToBytes("not a public key");
  // A failed import must leave the handle empty, or the valid key below would be ignored as a
  // second one.
  EXPECT_EQ(key.ImportPublicKey(garbage.data(), static_cast<int>(garbage.size())), 0);
  EXPECT_EQ(key.handle, nullptr);
  ASSERT_EQ(
      key.ImportPublicKey(first.PublicDer().data(), static_cast<int>(first.PublicDer().size())), 1);
  crypto::Key* held = key.handle;
  ASSERT_NE(held, nullptr);
  TestKeyPair second(512);
  EXPECT_EQ(
      key.ImportPublicKey(second.PublicDer().data(), static_cast<int>(second.PublicDer().size())),
      1);
  EXPECT_EQ(key.ImportPublicKey(garbage.data(), 0), 1);
  // No key could be read from a null pointer, so the 1 shows that the held key is found before the
  // bytes are looked at.
  EXPECT_EQ(key.ImportPublicKey(nullptr, 0), 1);
  EXPECT_EQ(key.handle, held);

  const std::string data = "signed data";
  Bytes signature = first.Sign(data);
  // VerifySignature takes the least significant byte first, so the signature is turned round
  // before it is passed.
  Bytes reversed(signature.rbegin(), signature.rend());
  EXPECT_EQ(key.VerifySignature(reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<unsigned>(data.size()), reversed.data(),
                                static_cast<unsigned>(reversed.size())),
            1);
  // The same data signed by the second key must be refused, which shows that the second import
  // really changed nothing.
  signature = second.Sign(data);
  reversed.assign(signature.rbegin(), signature.rend());
  EXPECT_EQ(key.VerifySignature(reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<unsigned>(data.size()), reversed.data(),
                                static_cast<unsigned>(reversed.size())),
            0);
}

TEST(CCryptKeyTest, EmptyKeyVerifiesNothing) {
  CCryptKey key;
  const unsigned char data[] = {'x'};
  // The missing key is noticed before anything is hashed, so data can stand in for the signature
  // too.
  EXPECT_EQ(key.VerifySignature(data, 1, data, 1), 0);
}

TEST(CCryptKeyTest, WithoutAProviderNothingDerivesOrImports) {
  TestKeyPair pair(512);
  crypto::Provider* saved = g_hCryptProv;
  g_hCryptProv = nullptr;
  {
    CCryptKey key;
    // Without a provider the MD5 object has no handle, so hashing the text fails and the
    // derivation stops before it asks for a key.
    key.DeriveFromText("k");
    EXPECT_EQ(key.handle, nullptr);
    EXPECT_EQ(
        key.ImportPublicKey(pair.PublicDer().data(), static_cast<int>(pair.PublicDer().size())), 0);
    EXPECT_EQ(key.handle, nullptr);
  }
  // Put back for the other tests; the EXPECT checks above do not leave the function early.
  g_hCryptProv = saved;
}

}  // namespace
}  // namespace melvane
