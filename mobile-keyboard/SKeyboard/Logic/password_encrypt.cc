/*
 * Builds the password block, encrypts it under the built-in RSA key and encodes the result as
 * text. Both forms of encrypt lead to encryptData, which stores the key in the keychain and hands
 * it to RsaEncrypt; encryptLongData repeats that step for each piece. Failures travel up as absent
 * values, which encrypt turns into the empty text. The key is stored and looked up under the
 * shared tag publicKeyIdentifier.
 */
#include "SKeyboard/Logic/password_encrypt.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "SKeyboard/Common/build_settings.h"
#include "SKeyboard/Logic/public_key_store.h"
#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "platform/foundation/string16.h"

namespace tastra {

namespace {

constexpr size_t kClientSuffixLength = 5;
constexpr size_t kLongDataPiece = 53;

}  // namespace

std::u16string QELPasswordEncrypt::encrypt(const std::optional<std::u16string>& password,
                                           const std::optional<std::u16string>& clientNo) {
  // The cut counts UTF-16 units, not bytes. If it splits a surrogate pair, the suffix has no UTF-8
  // form and the result is the empty text.
  const std::u16string suffix = clientNo && clientNo->size() >= kClientSuffixLength
                                    ? clientNo->substr(clientNo->size() - kClientSuffixLength)
                                    : std::u16string(u"11111");
  const std::optional<std::string> suffixBytes = foundation::Utf8(suffix);
  std::optional<std::string> passwordBytes = foundation::Utf8(password.value_or(std::u16string()));
  if (!suffixBytes || !passwordBytes) return std::u16string();
  foundation::Data block = {'A', 'A', 'A'};
  // Room for the whole block is taken before the password goes in, so the inserts cannot
  // reallocate and leave a copy in freed memory that the later cleanse would miss.
  block.reserve(3 + suffixBytes->size() + passwordBytes->size());
  block.insert(block.end(), suffixBytes->begin(), suffixBytes->end());
  block.insert(block.end(), passwordBytes->begin(), passwordBytes->end());
  // The typed text leaves this call only encrypted.
  OPENSSL_cleanse(passwordBytes->data(), passwordBytes->size());
  const std::optional<foundation::Data> encrypted = encryptData(block);
  OPENSSL_cleanse(block.data(), block.size());
  if (!encrypted) return std::u16string();
  // The 128 encrypted bytes make 43 groups of four characters, hence 172.
  return Base64::encode(*encrypted, true);
}

std::u16string QELPasswordEncrypt::encrypt(const std::optional<std::u16string>& password) {
  return encrypt(password, std::nullopt);
}

std::optional<foundation::Data> QELPasswordEncrypt::encryptData(const foundation::Data& data) {
  // A null key needs no check here, since RsaEncrypt turns it into an absent result.
  const security::SecKeyRef key =
      addPeerPublicKey(publicKeyIdentifier, foundation::Data(mypubkey, mypubkey + kMypubkeySize));
  return RsaEncrypt(key, data);
}

std::optional<foundation::Data> QELPasswordEncrypt::encryptLongData(const foundation::Data& data) {
  foundation::Data out;
  // 107 bytes go as pieces of 53, 53 and 1, giving three blocks of 128 bytes. Empty input skips
  // the loop and gives an empty result, not an absent one.
  for (size_t offset = 0; offset < data.size(); offset += kLongDataPiece) {
    const size_t length = std::min(kLongDataPiece, data.size() - offset);
    const std::optional<foundation::Data> piece =
        encryptData(foundation::Data(data.begin() + offset, data.begin() + offset + length));
    // A missing piece would leave a result that decrypts to the wrong bytes.
    if (!piece) return std::nullopt;
    out.insert(out.end(), piece->begin(), piece->end());
  }
  return out;
}

security::SecKeyRef QELPasswordEncrypt::addPeerPublicKey(const std::u16string& tag,
                                                         const foundation::Data& keyBits) {
  return AddPeerPublicKey(tag, keyBits);
}

security::SecKeyRef QELPasswordEncrypt::getKeyRefWithPersistentKeyRef(
    const foundation::Data& persistentRef) {
  return GetKeyRefWithPersistentKeyRef(persistentRef);
}

security::SecKeyRef QELPasswordEncrypt::getPublicKeyRef() {
  return GetPublicKeyRef(publicKeyIdentifier);
}

std::optional<foundation::Error> QELPasswordEncrypt::error() { return std::nullopt; }

void QELPasswordEncrypt::tt() {}

}  // namespace tastra
