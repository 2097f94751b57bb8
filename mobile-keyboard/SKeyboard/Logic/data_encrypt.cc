/*
 * Encrypts and decrypts bytes along three paths. The password functions shape a 16-byte key with
 * PasswordKey, the general ones check the caller's key and IV text in GeneralCrypt, and both end
 * in Crypt, where the cipher itself is called. The RSA path decodes the Base64 modulus and
 * exponent, wraps them in DER, stores that key in the keychain and encrypts under the reference it
 * gets back. The keychain entry outlives the call, so an RSA encryption also changes what
 * getPublicKeyRef finds later.
 */
#include "SKeyboard/Logic/data_encrypt.h"

#include <algorithm>

#include "SKeyboard/Logic/public_key_store.h"
#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "platform/commoncrypto/cc_crypt.h"
#include "platform/foundation/string16.h"

namespace tastra {
namespace Encrypt {

// Decryption recognises tagged data by these exact bytes, so changing one would leave data tagged
// earlier unrecognised.
const uint8_t tags[kTagsSize] = {0x01, 0x01, 0x11, 0x11, 0x22, 0x22, 0x1E, 0x1F,
                                 'Q',  'E',  'L',  'M',  'O',  'R',  'A',  'V',
                                 0x1E, 0x0F, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};

namespace {

constexpr size_t kPasswordKeySize = 16;

// The code is 0 for every failure, so callers can tell failures apart only by domain and
// description. A null `error` is skipped.
void Fail(foundation::Error* error, const char16_t* domain, const char16_t* description) {
  if (error) *error = foundation::Error{domain, 0, description};
}

// Cuts and pads in UTF-16 units first, then cuts again in bytes. "abcde" becomes "abcde" and
// eleven "A"s. Six euro signs and ten "A"s make 28 bytes, of which the first 16 stay, ending
// inside the sixth sign. Each unit gives at least one byte, so the last resize never has to
// lengthen the key.
std::optional<std::string> PasswordKey(const std::optional<std::u16string>& password) {
  std::u16string text = password.value_or(std::u16string()).substr(0, kPasswordKeySize);
  text.resize(kPasswordKeySize, u'A');
  std::optional<std::string> bytes = foundation::Utf8(text);
  if (bytes) bytes->resize(kPasswordKeySize);
  return bytes;
}

// One CCCrypt call into `room` bytes; the output, or absent.
std::optional<foundation::Data> Crypt(commoncrypto::CCOperation op, uint32_t algorithm,
                                      uint32_t options, const std::string& key, size_t keySize,
                                      const std::optional<std::string>& iv, const uint8_t* in,
                                      size_t length, size_t room) {
  foundation::Data out(room);
  size_t moved = 0;
  const commoncrypto::CCCryptorStatus status =
      commoncrypto::CCCrypt(op, algorithm, options, key.data(), keySize, iv ? iv->data() : nullptr,
                            iv ? iv->size() : 0, in, length, out.data(), out.size(), &moved);
  if (status != commoncrypto::kCCSuccess) return std::nullopt;
  // The buffer is sized for the worst case; only the bytes the cipher reports as written are kept,
  // which on decryption leaves out the padding.
  out.resize(moved);
  return out;
}

// Shared body of the general overloads: `op` picks both the cipher's direction and the error
// texts. Key and IV text are checked here, while a wrong algorithm, key size or IV length shows up
// as a failed status from Crypt.
std::optional<foundation::Data> GeneralCrypt(commoncrypto::CCOperation op,
                                             const foundation::Data& data, uint32_t algorithm,
                                             uint32_t options, const std::u16string& key,
                                             int64_t keySize,
                                             const std::optional<std::u16string>& iv,
                                             foundation::Error* error) {
  const bool encrypt = op == commoncrypto::kCCEncrypt;
  const char16_t* domain = encrypt ? u"Encrypt" : u"Decrypt";
  const char16_t* description = encrypt ? u"Encrypt Error" : u"Decrypt Error";
  const size_t n = data.size();
  // The block size decides the room, 8 bytes for the DES family and 16 otherwise. Padding adds at
  // least one byte, so a full block needs another one: 8 bytes under DES get 16 of room, 15 under
  // AES get 16, and 16 under AES get 32.
  const bool des =
      algorithm == commoncrypto::kCCAlgorithmDES || algorithm == commoncrypto::kCCAlgorithm3DES;
  // Room for the output: the next whole block above the input.
  const size_t room = des ? (n + 8) & ~size_t{7} : (n + 16) & ~size_t{15};
  const std::optional<std::string> keyBytes = foundation::Utf8(key);
  std::optional<std::string> ivBytes;
  // If the conversion fails, `iv` is present but `ivBytes` is not. The check below relies on that
  // difference, so that an unusable IV is refused and not treated as an absent one.
  if (iv) ivBytes = foundation::Utf8(*iv);
  // The cipher must never read past the key or IV text the caller gave.
  if (keySize <= 0 || !keyBytes || keyBytes->size() < static_cast<uint64_t>(keySize) ||
      (iv && !ivBytes)) {
    Fail(error, domain, description);
    return std::nullopt;
  }
  // keySize is known to be positive and within the key text by now, so the cast keeps its value.
  std::optional<foundation::Data> out =
      Crypt(op, algorithm, options, *keyBytes, static_cast<size_t>(keySize), ivBytes, data.data(),
            n, room);
  if (!out) Fail(error, domain, description);
  return out;
}

// A DER length: one byte below 128, otherwise a byte with the high bit set that counts the length
// bytes, followed by those bytes. 71 gives 47, 137 gives 81 89, and 309 gives 82 01 35.
foundation::Data DerLength(size_t length) {
  if (length < 128) return {static_cast<uint8_t>(length)};
  foundation::Data bytes;
  // Takes the lowest byte first and inserts at the front, which leaves the most significant byte
  // first as DER wants.
  for (size_t l = length; l != 0; l >>= 8) bytes.insert(bytes.begin(), static_cast<uint8_t>(l));
  bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | bytes.size()));
  return bytes;
}

}  // namespace

// The size test must come first, since the comparison reads 24 bytes from `self`.
bool hasZTEncryptTag(const foundation::Data& self) {
  return self.size() > kTagsSize && std::equal(tags, tags + kTagsSize, self.begin());
}

std::optional<foundation::Data> encryptString(const std::u16string& text,
                                              const std::optional<std::u16string>& password,
                                              foundation::Error* error) {
  const std::optional<std::string> bytes = foundation::Utf8(text);
  if (!bytes) {
    Fail(error, u"Encrypt", u"Encrypt Error");
    return std::nullopt;
  }
  return encryptData(foundation::Data(bytes->begin(), bytes->end()), password, error);
}

std::optional<foundation::Data> encryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            foundation::Error* error) {
  return encryptData(data, password, false, error);
}

// PKCS #7 adds 1 to 16 bytes, so 16 bytes of extra room are enough for any input.
std::optional<foundation::Data> encryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            bool addTag, foundation::Error* error) {
  const std::optional<std::string> key = PasswordKey(password);
  std::optional<foundation::Data> out;
  if (key) {
    out = Crypt(commoncrypto::kCCEncrypt, commoncrypto::kCCAlgorithmAES128,
                commoncrypto::kCCOptionPKCS7Padding, *key, kPasswordKeySize, std::nullopt,
                data.data(), data.size(), data.size() + 16);
  }
  if (!out) {
    Fail(error, u"Encrypt", u"Encrypt Error");
    return std::nullopt;
  }
  // Added after encryption, so the marker itself stays readable and can be found without the
  // password.
  if (addTag) out->insert(out->begin(), tags, tags + kTagsSize);
  return out;
}

std::optional<foundation::Data> decryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            foundation::Error* error) {
  // Data of exactly the marker's 24 bytes does not count as tagged. It goes to the cipher whole
  // and fails there, as 24 is not a multiple of the 16-byte block.
  const size_t skip = hasZTEncryptTag(data) ? kTagsSize : 0;
  const std::optional<std::string> key = PasswordKey(password);
  std::optional<foundation::Data> out;
  if (key) {
    out = Crypt(commoncrypto::kCCDecrypt, commoncrypto::kCCAlgorithmAES128,
                commoncrypto::kCCOptionPKCS7Padding, *key, kPasswordKeySize, std::nullopt,
                data.data() + skip, data.size() - skip, data.size() - skip + 16);
  }
  // The lower-case "decrypt Error" differs from GeneralCrypt's "Decrypt Error"; the tests check
  // both spellings.
  if (!out) Fail(error, u"Decrypt", u"decrypt Error");
  return out;
}

std::optional<foundation::Data> encryptData(const foundation::Data& data, uint32_t algorithmType,
                                            uint32_t options, const std::u16string& key,
                                            int64_t keySize,
                                            const std::optional<std::u16string>& iv,
                                            foundation::Error* error) {
  return GeneralCrypt(commoncrypto::kCCEncrypt, data, algorithmType, options, key, keySize, iv,
                      error);
}

std::optional<foundation::Data> decryptData(const foundation::Data& data, uint32_t algorithmType,
                                            uint32_t options, const std::u16string& key,
                                            int64_t keySize,
                                            const std::optional<std::u16string>& iv,
                                            foundation::Error* error) {
  return GeneralCrypt(commoncrypto::kCCDecrypt, data, algorithmType, options, key, keySize, iv,
                      error);
}

std::optional<foundation::Data> rsaEncryptData(const foundation::Data& data,
                                               const std::optional<std::u16string>& modulus,
                                               const std::optional<std::u16string>& exponent,
                                               foundation::Error*) {
  // An absent, empty or undecodable modulus returns before the keychain is touched, so the key
  // stored earlier survives.
  if (!modulus || modulus->empty()) return std::nullopt;
  const std::optional<foundation::Data> modulusBytes = Base64::decode(*modulus);
  if (!modulusBytes || modulusBytes->empty()) return std::nullopt;
  std::optional<foundation::Data> exponentBytes;
  if (exponent) exponentBytes = Base64::decode(*exponent);
  // Stored anew on every call, so that the key given is the key used.
  const security::SecKeyRef key = addPeerPublicKey(
      rsaPublicKeyIdentifier, generateRSAPublicKeyWithModulus(*modulusBytes, exponentBytes));
  return RsaEncrypt(key, data);
}

foundation::Data generateRSAPublicKeyWithModulus(const foundation::Data& modulus,
                                                 const std::optional<foundation::Data>& exponent) {
  static const foundation::Data kDefaultExponent = {0x01, 0x00, 0x01};
  const foundation::Data& e = exponent ? *exponent : kDefaultExponent;
  // DER integers are signed, so a modulus whose first byte is 0x80 or more would read as negative
  // without a zero byte in front. That byte counts in the length: 128 bytes starting with C0 are
  // written as 02 81 81 00 C0 and so on.
  const bool leadingZero = !modulus.empty() && (modulus[0] & 0x80) != 0;

  foundation::Data body = {0x02};
  const foundation::Data modulusLength = DerLength(modulus.size() + (leadingZero ? 1 : 0));
  body.insert(body.end(), modulusLength.begin(), modulusLength.end());
  if (leadingZero) body.push_back(0x00);
  body.insert(body.end(), modulus.begin(), modulus.end());
  body.push_back(0x02);
  const foundation::Data exponentLength = DerLength(e.size());
  body.insert(body.end(), exponentLength.begin(), exponentLength.end());
  body.insert(body.end(), e.begin(), e.end());

  // The outer sequence comes last because its header needs the finished body's length. A 128-byte
  // modulus with its zero byte takes 132 bytes and the default exponent 5, so the body is 137
  // bytes, the header 30 81 89 and the whole 140 bytes.
  foundation::Data der = {0x30};
  const foundation::Data bodyLength = DerLength(body.size());
  der.insert(der.end(), bodyLength.begin(), bodyLength.end());
  der.insert(der.end(), body.begin(), body.end());
  return der;
}

security::SecKeyRef addPeerPublicKey(const std::u16string&, const foundation::Data& keyBits) {
  return AddPeerPublicKey(rsaPublicKeyIdentifier, keyBits);
}

security::SecKeyRef getKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef) {
  return GetKeyRefWithPersistentKeyRef(persistentRef);
}

security::SecKeyRef getPublicKeyRef() { return GetPublicKeyRef(rsaPublicKeyIdentifier); }

}  // namespace Encrypt
}  // namespace tastra
