// A throw-away certificate authority and the server certificates it signs,
// made afresh for each run so that no key is kept anywhere.
#ifndef SANDBOX_TESTING_PKI_H_
#define SANDBOX_TESTING_PKI_H_

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace sandbox {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using CertPtr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct Credentials {
  CertPtr cert;
  KeyPtr key;
};

class TestCa {
 public:
  TestCa();

  // A server certificate for an IP address (or a DNS name when it is none),
  // valid from a day ago for a year, or, when expired, from two days ago
  // until yesterday.
  Credentials Issue(const std::string& host, bool expired = false) const;

  // The authority's certificate in PEM.
  std::string CertPem() const;

  // Writes CertPem() to path; throws std::runtime_error on failure.
  void WriteCert(const std::string& path) const;

 private:
  Credentials ca_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_PKI_H_
