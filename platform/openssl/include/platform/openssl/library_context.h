// What our layers over OpenSSL share: owning pointers for its objects, and a
// library context of our own with the default provider and, when it can be
// found, the legacy provider (RC4, single DES).
//
// Legacy ciphers are fetched from such a context so that the process's
// default context stays as the host program set it up.
#ifndef PLATFORM_OPENSSL_LIBRARY_CONTEXT_H_
#define PLATFORM_OPENSSL_LIBRARY_CONTEXT_H_

#include <openssl/evp.h>
#include <openssl/types.h>

#include <memory>

namespace ossl {

// Releases each kind of OpenSSL object the way OpenSSL wants it released.
struct Free {
  void operator()(OSSL_LIB_CTX* p) const;
  void operator()(OSSL_PROVIDER* p) const;
  void operator()(EVP_MD* p) const;
  void operator()(EVP_MD_CTX* p) const;
  void operator()(EVP_CIPHER* p) const;
  void operator()(EVP_CIPHER_CTX* p) const;
  void operator()(EVP_PKEY* p) const;
  void operator()(EVP_PKEY_CTX* p) const;
  void operator()(X509* p) const;
  void operator()(X509_STORE* p) const;
  void operator()(BIO* p) const;
};

template <typename T>
using Ptr = std::unique_ptr<T, Free>;

// Failures inside a scope are answered with a result; the reasons OpenSSL
// queues for them meanwhile are dropped so they never reach the caller's own
// OpenSSL error queue.
class ErrorMark {
 public:
  ErrorMark();
  ~ErrorMark();
  ErrorMark(const ErrorMark&) = delete;
  ErrorMark& operator=(const ErrorMark&) = delete;
};

class LibraryContext {
 public:
  // Never throws. get() is null when no context could be made; HasLegacy()
  // is false when the legacy provider is missing.
  LibraryContext();
  ~LibraryContext();

  LibraryContext(const LibraryContext&) = delete;
  LibraryContext& operator=(const LibraryContext&) = delete;

  OSSL_LIB_CTX* get() const { return context_.get(); }
  bool HasDefault() const { return base_ != nullptr; }
  bool HasLegacy() const { return legacy_ != nullptr; }

 private:
  // Declared in the order they are made: released in the reverse order.
  Ptr<OSSL_LIB_CTX> context_;
  Ptr<OSSL_PROVIDER> base_;
  Ptr<OSSL_PROVIDER> legacy_;
};

}  // namespace ossl

#endif  // PLATFORM_OPENSSL_LIBRARY_CONTEXT_H_
