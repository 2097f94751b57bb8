/*
 * Computes a SHA-1 or MD5 digest through the shared provider context and writes or compares it as
 * hexadecimal text. Data goes in through HashData or HashText, GetValue then ends the hash and
 * fills value, and ToHex and CompareHex read only that array. Before GetValue they work on the
 * zeros the constructor put there.
 */
#include "crypt_hash.h"

#include <cstdio>
#include <cstring>

namespace melvane {

CCryptHash::CCryptHash(crypto::Algorithm algorithm) : handle(nullptr), created(0), value() {
  if (g_hCryptProv != nullptr) handle = crypto::CreateHash(g_hCryptProv, algorithm);
  created = handle != nullptr ? 1 : 0;
}

CCryptHash::~CCryptHash() {
  if (handle != nullptr) crypto::DestroyHash(handle);
}

int CCryptHash::HashData(const unsigned char* bytes, size_t length) {
  return crypto::HashData(handle, bytes, length) ? 1 : 0;
}

int CCryptHash::HashText(const char* text) {
  if (text == nullptr) return 0;
  return HashData(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

int CCryptHash::GetValue() {
  size_t length = 0;
  return crypto::GetHashValue(handle, value, sizeof(value), &length) ? 1 : 0;
}

char* CCryptHash::ToHex(char* buffer) {
  static const char kDigits[] = "0123456789abcdef";
  if (buffer == nullptr) buffer = new char[2 * sizeof(value) + 1];
  for (size_t i = 0; i < sizeof(value); ++i) {
    buffer[2 * i] = kDigits[value[i] >> 4];
    buffer[2 * i + 1] = kDigits[value[i] & 15];
  }
  buffer[2 * sizeof(value)] = '\0';
  return buffer;
}

int CCryptHash::CompareHex(const char* text) {
  if (text == nullptr) return 0;
  // Only the first 40 characters are ever looked at.
  const size_t length = strnlen(text, 2 * sizeof(value));
  for (size_t i = 0; i < sizeof(value); ++i) {
    // A text that ends before this pair cannot match. With an odd length the last pair is one
    // digit and the terminator, so the read stays inside the text.
    if (2 * i >= length) return 0;
    // Only the pair itself is handed to the conversion, so it cannot read on
    // into the next pair.
    const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
    unsigned number = 0;
    if (std::sscanf(pair, "%2X", &number) != 1) return 0;
    if (number != value[i]) return 0;
  }
  return 1;
}

}  // namespace melvane
