/*
 * Releases OpenSSL objects through one overloaded functor, brackets work with a mark in the error
 * queue, and builds a separate library context with two providers loaded into it. A step that
 * fails leaves its pointer null.
 */
#include "platform/openssl/library_context.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace ossl {

void Free::operator()(OSSL_LIB_CTX* p) const { OSSL_LIB_CTX_free(p); }
void Free::operator()(OSSL_PROVIDER* p) const { OSSL_PROVIDER_unload(p); }
void Free::operator()(EVP_MD* p) const { EVP_MD_free(p); }
void Free::operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
void Free::operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
void Free::operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
void Free::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
void Free::operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
void Free::operator()(X509* p) const { X509_free(p); }
void Free::operator()(X509_STORE* p) const { X509_STORE_free(p); }
// Frees this one BIO, not others chained to it.
void Free::operator()(BIO* p) const { BIO_free(p); }

ErrorMark::ErrorMark() { ERR_set_mark(); }
ErrorMark::~ErrorMark() { ERR_pop_to_mark(); }

LibraryContext::LibraryContext() {
  // A missing provider shows as an algorithm that cannot be fetched.
  ErrorMark mark;
  context_.reset(OSSL_LIB_CTX_new());
  // OSSL_PROVIDER_load takes a null context to mean the process's default one, so going on would
  // load both providers there.
  if (context_ == nullptr) return;
  // Loading any provider explicitly turns off OpenSSL's automatic fallback to the default one, so
  // it is loaded by name too.
  base_.reset(OSSL_PROVIDER_load(context_.get(), "default"));
  legacy_.reset(OSSL_PROVIDER_load(context_.get(), "legacy"));
}

LibraryContext::~LibraryContext() = default;

}  // namespace ossl
