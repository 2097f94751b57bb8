/*
 * Makes a throwaway certificate authority in memory and issues server certificates signed by it.
 * The constructor builds the self-signed authority, Issue makes a fresh key and certificate for a
 * host, and CertPem and WriteCert export the authority's certificate, without its key, for clients
 * to verify against. NewCert fills in the fields common to both kinds, while the issuer name,
 * extensions and signature are left to the caller. OpenSSL failures that are checked become
 * exceptions through Require.
 */
#include "sandbox/testing/pki.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace sandbox {

namespace {

// The reason is taken from the front of this thread's OpenSSL error queue, so it is the earliest
// error still queued there.
void Require(bool ok, const char* what) {
  if (!ok) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof(reason));
    throw std::runtime_error(std::string(what) + ": " + reason);
  }
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "generating a key");
  return key;
}

// The context gives OpenSSL both certificates, from which it works out values such as "hash" and
// "keyid:always". For a self-signed certificate, issuer and cert are the same object. X509_add_ext
// stores a copy, so ext is freed here before Require can throw.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr, "making an extension");
  const int added = X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  Require(added == 1, "adding an extension");
}

// The two times are offsets in seconds from now, negative for the past. Version 2 is the encoding
// of X.509 v3, which extensions need. The atomic serial counter keeps numbers distinct within the
// process, even when threads issue certificates at the same time.
CertPtr NewCert(const std::string& commonName, EVP_PKEY* key, long notBeforeSecs,
                long notAfterSecs) {
  static std::atomic<long> serial{1};
  CertPtr cert(X509_new());
  Require(cert != nullptr, "making a certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeSecs);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterSecs);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Sandbox"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  Require(X509_set_pubkey(cert.get(), key) == 1, "setting the public key");
  return cert;
}

constexpr long kDay = 24 * 60 * 60;

}  // namespace

TestCa::TestCa() {
  ca_.key = NewKey();
  ca_.cert = NewCert("Sandbox test authority", ca_.key.get(), -kDay, 30 * kDay);
  X509_set_issuer_name(ca_.cert.get(), X509_get_subject_name(ca_.cert.get()));
  AddExtension(ca_.cert.get(), ca_.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca_.cert.get(), ca_.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The hash is taken over the public key, which NewCert has already set. Issue depends on this
  // extension: "keyid:always" copies the identifier from the authority's certificate and fails
  // when there is none.
  AddExtension(ca_.cert.get(), ca_.cert.get(), NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the names and extensions set above.
  Require(X509_sign(ca_.cert.get(), ca_.key.get(), EVP_sha256()) > 0, "signing the authority");
}

Credentials TestCa::Issue(const std::string& host, bool expired) const {
  Credentials out;
  out.key = NewKey();
  // An expired certificate ran from two days ago to one day ago; a current one starts a day back,
  // which tolerates a clock that is somewhat behind.
  out.cert = expired ? NewCert(host, out.key.get(), -2 * kDay, -kDay)
                     : NewCert(host, out.key.get(), -kDay, 365 * kDay);
  X509_set_issuer_name(out.cert.get(), X509_get_subject_name(ca_.cert.get()));
  unsigned char addr[16];
  const bool isIp =
      inet_pton(AF_INET, host.c_str(), addr) == 1 || inet_pton(AF_INET6, host.c_str(), addr) == 1;
  const std::string san = (isIp ? "IP:" : "DNS:") + host;
  AddExtension(out.cert.get(), ca_.cert.get(), NID_subject_alt_name, san.c_str());
  AddExtension(out.cert.get(), ca_.cert.get(), NID_basic_constraints, "CA:FALSE");
  AddExtension(out.cert.get(), ca_.cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(out.cert.get(), ca_.cert.get(), NID_authority_key_identifier, "keyid:always");
  Require(X509_sign(out.cert.get(), ca_.key.get(), EVP_sha256()) > 0, "signing a certificate");
  return out;
}

std::string TestCa::CertPem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  Require(bio != nullptr && PEM_write_bio_X509(bio.get(), ca_.cert.get()) == 1,
          "writing the authority");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  // data points into the BIO's own memory, so the text is copied out before bio is freed.
  return std::string(data, static_cast<size_t>(n));
}

void TestCa::WriteCert(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << CertPem();
  // Closing flushes the buffer, so the check that follows also catches a write that fails only
  // then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sandbox
