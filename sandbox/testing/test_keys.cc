/*
 * Supplies test keys, signatures, encodings and files. TestKeyPair holds a fresh RSA key with its
 * public half in DER form, and SignNotification appends a signature to a text through Sign and
 * DecimalSignature. The free functions each turn bytes or text into one encoded, encrypted or
 * hashed form and keep no state between calls, apart from the library context Rc4OfMd5 loads once.
 * TempDir owns a directory that is removed with its contents when the object goes.
 */
#include "sandbox/testing/test_keys.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/openssl/library_context.h"

namespace sandbox {

// "付款请求已被银行接受." in GBK.
const char kSampleNotificationData[] =
    "Succeed=Y&BillNo=000000&Amount=12.00&Date=20001221&Msg="
    "\xb8\xb6\xbf\xee\xc7\xeb\xc7\xf3\xd2\xd1\xb1\xbb\xd2\xf8\xd0\xd0\xbd\xd3\xca\xdc.";

TestKeyPair::TestKeyPair(unsigned bits) : pkey_(EVP_RSA_gen(bits)) {
  if (pkey_ == nullptr) throw std::runtime_error("RSA key generation failed");
  unsigned char* out = nullptr;
  // With out null, i2d_PUBKEY allocates the buffer itself, which is why it is released with
  // OPENSSL_free after the copy.
  const int n = i2d_PUBKEY(pkey_.get(), &out);
  if (n <= 0) throw std::runtime_error("public key encoding failed");
  der_.assign(out, out + n);
  OPENSSL_free(out);
}

TestKeyPair::~TestKeyPair() = default;

// Signs with SHA-1. The first EVP_DigestSign call has no buffer and only reports the largest size
// a signature can have; the second signs, and the result is then cut to the length really written.
Bytes TestKeyPair::Sign(const std::string& data) const {
  const ossl::Ptr<EVP_MD_CTX> context(EVP_MD_CTX_new());
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  size_t length = 0;
  if (context == nullptr ||
      EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, pkey_.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, bytes, data.size()) != 1)
    throw std::runtime_error("signing failed");
  Bytes signature(length);
  if (EVP_DigestSign(context.get(), signature.data(), &length, bytes, data.size()) != 1)
    throw std::runtime_error("signing failed");
  signature.resize(length);
  return signature;
}

std::string TestKeyPair::SignNotification(const std::string& data) const {
  // The signature covers data alone, not the "&Signature=" text added after it.
  return data + "&Signature=" + DecimalSignature(Sign(data));
}

std::string DecimalSignature(const Bytes& signature) {
  std::string text;
  // Each byte is followed by a bar, the last one too: the bytes 1 and 255 give "1|255|".
  for (unsigned char byte : signature) text += std::to_string(byte) + "|";
  return text;
}

std::string StarBase64(const Bytes& bytes) {
  // Base64 turns 3 bytes into 4 characters; the extra 8 leave room for a padded last group and the
  // NUL that EVP_EncodeBlock appends. For 4 bytes the buffer is 12 long, 9 are written, and the
  // resize keeps 8.
  std::string text(bytes.size() / 3 * 4 + 8, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(n));
  for (char& c : text) {
    if (c == '+') c = '*';
  }
  return text;
}

// The RC4 key is the 16-byte MD5 digest of keyText, which matches the cipher's default key length.
// RC4 is symmetric, so calling this again with the same keyText on the output gives the input
// back.
Bytes Rc4OfMd5(const std::string& keyText, const Bytes& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digestLength = 0;
  if (EVP_Digest(keyText.data(), keyText.size(), digest, &digestLength, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 failed");
  // RC4 is in the legacy provider, which only a library context of our own loads.
  static const ossl::LibraryContext library;
  const ossl::Ptr<EVP_CIPHER> rc4(EVP_CIPHER_fetch(library.get(), "RC4", nullptr));
  const ossl::Ptr<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new());
  // The extra byte gives empty data a real output buffer too; the resize below drops it.
  Bytes out(data.size() + 1);
  int n = 0;
  if (rc4 == nullptr || cipher == nullptr ||
      EVP_EncryptInit_ex2(cipher.get(), rc4.get(), digest, nullptr, nullptr) != 1 ||
      EVP_EncryptUpdate(cipher.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) !=
          1)
    throw std::runtime_error("RC4 failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Sha1Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    throw std::runtime_error("SHA-1 failed");
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    // The high half of the byte comes first: 0xa9 adds "a" and then "9". The 20 bytes of a SHA-1
    // digest give 40 characters.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "melvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;  // a leftover temporary directory is harmless
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& content) const {
  const std::string path = Path(name);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  // An empty vector may have a null data(), so fwrite is skipped for it and the file is simply
  // left empty.
  const size_t written = content.empty() ? 0 : std::fwrite(content.data(), 1, content.size(), file);
  // fclose is called first in the condition, so the file is closed even after a short write, and
  // an error in the final flush is noticed too.
  if (std::fclose(file) != 0 || written != content.size())
    throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace sandbox
