// Helpers of the keyboard library's tests.
#ifndef MOBILE_KEYBOARD_TESTING_TEST_SUPPORT_H_
#define MOBILE_KEYBOARD_TESTING_TEST_SUPPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace tastra {
namespace test {

// A text from UTF-8; the UTF-8 of a text, for messages.
std::u16string U(const std::string& utf8);
std::string N(const std::u16string& text);

foundation::Data Bytes(const std::string& s);

// PKCS #1 v1.5 decryption with the private key the tests' flavour of the
// library was built with; absent when it fails.
std::optional<foundation::Data> DecryptWithTestKey(const foundation::Data& cipher);

// The password block inside a result text (url-safe Base64 of the block
// encrypted with the tests' key), decrypted; absent when it fails.
std::optional<foundation::Data> DecryptResultWithTestKey(const std::u16string& result);

// Leaves the library's keychain tags (publicKeyIdentifier and
// rsaPublicKeyIdentifier, as they are when it is made) as it found them: a tag
// that held no key when the scope began holds none when it ends, whatever
// the test stored under it. Every test that stores a key holds one, so that
// each test finds the keychain empty whatever ran before it.
class KeychainScope {
 public:
  KeychainScope();
  ~KeychainScope();
  KeychainScope(const KeychainScope&) = delete;
  KeychainScope& operator=(const KeychainScope&) = delete;

 private:
  std::vector<foundation::Data> emptyTags_;
};

}  // namespace test
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_TESTING_TEST_SUPPORT_H_
