/*
 * Converts texts for the tests, keeps their keychain entries apart and opens what the library
 * encrypted. KeychainScope notes at its start which of the library's tags hold no key and empties
 * those again at its end. A result text is turned back into standard Base64, decoded and decrypted
 * with the private key file, and a failure at one of these steps gives an absent value.
 */
#include "mobile-keyboard/testing/test_support.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "platform/foundation/string16.h"
#include "platform/security/keychain.h"

namespace tastra {
namespace test {

std::u16string U(const std::string& utf8) { return foundation::Literal(utf8); }

std::string N(const std::u16string& text) {
  // The placeholder lets a failure message be printed even for a text that cannot be converted.
  return foundation::Utf8(text).value_or("<no UTF-8 form>");
}

foundation::Data Bytes(const std::string& s) { return foundation::Data(s.begin(), s.end()); }

namespace {

// The library's two tags as keychain application tags (their UTF-8 bytes).
std::vector<foundation::Data> LibraryTags() {
  std::vector<foundation::Data> tags;
  for (const std::u16string* tag : {&publicKeyIdentifier, &rsaPublicKeyIdentifier}) {
    if (const std::optional<std::string> bytes = foundation::Utf8(*tag)) {
      tags.push_back(Bytes(*bytes));
    }
  }
  return tags;
}

bool HoldsKey(const foundation::Data& tag) {
  security::KeyQuery query;
  query.applicationTag = tag;
  query.returnRef = true;
  security::SecKeyRef key;
  // Any status other than success counts as no key.
  return security::SecItemCopyMatching(query, &key) == security::errSecSuccess && key;
}

}  // namespace

KeychainScope::KeychainScope() {
  for (foundation::Data& tag : LibraryTags()) {
    // Moving is fine here: the list is a temporary of this loop, and the tag has already been
    // looked up.
    if (!HoldsKey(tag)) emptyTags_.push_back(std::move(tag));
  }
}

KeychainScope::~KeychainScope() {
  // A tag that held a key at the start is not in the list, so its entry is not deleted here.
  for (const foundation::Data& tag : emptyTags_) {
    security::KeyQuery query;
    query.applicationTag = tag;
    security::SecItemDelete(query);  // errSecItemNotFound: the test stored nothing there
  }
}

std::optional<foundation::Data> DecryptWithTestKey(const foundation::Data& cipher) {
  FILE* f = std::fopen(TEST_PRIVATE_KEY, "r");
  if (f == nullptr) return std::nullopt;
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (key == nullptr) return std::nullopt;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
  foundation::Data plain(256);
  // Goes in as the room available and comes out as the number of bytes written; 256 bytes fit a
  // key of up to 2048 bits.
  size_t length = plain.size();
  const bool ok = ctx != nullptr && EVP_PKEY_decrypt_init(ctx) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_decrypt(ctx, plain.data(), &length, cipher.data(), cipher.size()) == 1;
  // Both are freed before the result is looked at, so success and failure release them alike.
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok) {
    // OpenSSL queues errors per thread; left there, these could be taken for those of a later
    // call.
    ERR_clear_error();
    return std::nullopt;
  }
  plain.resize(length);
  return plain;
}

std::optional<foundation::Data> DecryptResultWithTestKey(const std::u16string& result) {
  // The url-safe text decodes with the standard alphabet once "*" and "-"
  // are put back.
  std::u16string standard = result;
  // For example, "a*b-" becomes "a+b/".
  for (char16_t& c : standard) {
    if (c == u'*') c = u'+';
    if (c == u'-') c = u'/';
  }
  const std::optional<foundation::Data> cipher = Base64::decode(standard);
  if (!cipher) return std::nullopt;
  return DecryptWithTestKey(*cipher);
}

}  // namespace test
}  // namespace tastra
