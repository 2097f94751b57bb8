// Test support: an RSA key pair made with OpenSSL when a test runs, its
// public half as the bank's key file, and the bank's ways of signing.
#ifndef SANDBOX_TESTING_TEST_KEYS_H_
#define SANDBOX_TESTING_TEST_KEYS_H_

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "platform/openssl/library_context.h"

namespace sandbox {

using Bytes = std::vector<unsigned char>;

class TestKeyPair {
 public:
  explicit TestKeyPair(unsigned bits);
  ~TestKeyPair();

  TestKeyPair(const TestKeyPair&) = delete;
  TestKeyPair& operator=(const TestKeyPair&) = delete;

  // DER SubjectPublicKeyInfo of the public half.
  const Bytes& PublicDer() const { return der_; }
  // RSASSA-PKCS1-v1_5 with SHA-1, most significant byte first.
  Bytes Sign(const std::string& data) const;
  // data "&Signature=" and the signature as decimal numbers each ended by "|".
  std::string SignNotification(const std::string& data) const;

 private:
  ossl::Ptr<EVP_PKEY> pkey_;
  Bytes der_;
};

// A file in a directory of the test's own, removed with it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Write(const std::string& name, const Bytes& content) const;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The sample notification's signed part; its message is GBK.
extern const char kSampleNotificationData[];

// Decimal signature text: each byte's number followed by "|".
std::string DecimalSignature(const Bytes& signature);
// Star Base64 of bytes, from OpenSSL's encoder with "*" for "+".
std::string StarBase64(const Bytes& bytes);

// RC4 keyed with the MD5 digest of keyText over data, from the start of the
// key stream, as OpenSSL itself computes it.
Bytes Rc4OfMd5(const std::string& keyText, const Bytes& data);

// SHA-1 of text as 40 lowercase hexadecimal digits, from OpenSSL.
std::string Sha1Hex(const std::string& text);

}  // namespace sandbox

#endif  // SANDBOX_TESTING_TEST_KEYS_H_
