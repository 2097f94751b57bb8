#include "bank_signature.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "agent.h"
#include "base64.h"
#include "crypt_key.h"
#include "status.h"

namespace melvane {

namespace {

// Skipped after the last "&" of a notification: the "&" and a name of nine
// characters with its "="; the name itself is not compared.
constexpr size_t kSignaturePrefixLength = sizeof("&signature=") - 1;

// Reads up to the buffer's size from the start of the key file. False when
// the file cannot be opened or read.
bool ReadKeyFile(const char* path, unsigned char* buffer, int* length) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t total = 0;
  bool ok = true;
  while (total < static_cast<size_t>(kSignatureBufferSize)) {
    const ssize_t n = read(fd, buffer + total, kSignatureBufferSize - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  close(fd);
  *length = static_cast<int>(total);
  return ok;
}

// The key file is read only while the bank key is empty; once a key is held
// the path is not used at all.
int CheckWithBankKey(const char* path, const char* data, size_t dataLength,
                     const unsigned char* signature, int signatureLength) {
  unsigned char key[kSignatureBufferSize];
  int keyLength = 0;
  if (g_hBankKey.handle == nullptr && !ReadKeyFile(path, key, &keyLength)) return kNoPublicKeyFile;
  const int verified =
      VerifyBankSignature(key, keyLength, reinterpret_cast<const unsigned char*>(data), dataLength,
                          signature, signatureLength);
  return verified == 0 ? kSuccess : kNotTrusted;
}

// The signature bytes of a notification's signature text: decimal numbers,
// each ended by "|", of which the low 8 bits count.
int ParseDecimalSignature(const char* text, unsigned char* out) {
  char number[kSignatureBufferSize];
  size_t gathered = 0;
  int length = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '|') {
      number[gathered++] = *p;
      continue;
    }
    number[gathered] = '\0';
    out[length++] = static_cast<unsigned char>(std::atoi(number) & 0xff);
    gathered = 0;
  }
  return length;
}

}  // namespace

int VerifyBankSignature(const unsigned char* key, int keyLength, const unsigned char* data,
                        size_t dataLength, const unsigned char* signature, int signatureLength) {
  std::vector<unsigned char> reversed(signature, signature + signatureLength);
  std::reverse(reversed.begin(), reversed.end());
  if (!g_hBankKey.ImportPublicKey(key, keyLength)) return -1;
  return g_hBankKey.VerifySignature(data, dataLength, reversed.data(),
                                    static_cast<unsigned>(reversed.size()))
             ? 0
             : -1;
}

int CAgent::CheckSignatureFromBank(const char* path, const char* data, const char* signature) {
  if (path == nullptr || data == nullptr || signature == nullptr) return kBadParameters;
  unsigned char bytes[kSignatureBufferSize];
  int length = 0;
  const size_t textLength = std::strlen(signature);
  // A text that does not fit the working buffers (1024 characters or more)
  // yields no bytes and so is not trusted; the key file still comes first,
  // as for any other malformed signature.
  if (textLength < static_cast<size_t>(kSignatureBufferSize)) {
    length = Base64Decode(signature, static_cast<int>(textLength), bytes, sizeof(bytes));
  }
  return CheckWithBankKey(path, data, std::strlen(data), bytes, length);
}

int CAgent::CheckInfoFromBank(const char* path, const char* message) {
  if (path == nullptr || message == nullptr) return kBadParameters;
  const char* lastAmpersand = std::strrchr(message, '&');
  if (lastAmpersand == nullptr) return kNotTrusted;
  const char* text = lastAmpersand + std::min(kSignaturePrefixLength, std::strlen(lastAmpersand));
  unsigned char bytes[kSignatureBufferSize];
  int length = 0;
  // As in CheckSignatureFromBank, a text too long for the buffers yields no bytes.
  if (std::strlen(text) < static_cast<size_t>(kSignatureBufferSize)) {
    length = ParseDecimalSignature(text, bytes);
  }
  return CheckWithBankKey(path, message, static_cast<size_t>(lastAmpersand - message), bytes,
                          length);
}

}  // namespace melvane
