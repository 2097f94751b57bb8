// Throughput of the signature check and of merchant codes, beside OpenSSL
// doing the same work directly through EVP calls in this program: the figure
// to hold the library to. Not a test; prints its figures and exits.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "melvane.h"
#include "platform/openssl/library_context.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/test_keys.h"

namespace {

using sandbox::Bytes;
using sandbox::TempDir;
using sandbox::TestKeyPair;

// Calls per second of op over about the given time.
double Rate(const std::function<bool()>& op, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long calls = 0;
  double elapsed = 0;
  do {
    // The clock is read only once per hundred calls, which keeps its own cost out of the figure. A
    // run therefore goes past the given time by up to one batch, so the rate divides by the time
    // really elapsed.
    for (int i = 0; i < 100; ++i) {
      // A failing call ends the whole process, since a rate made up partly of failures would mean
      // nothing.
      if (!op()) {
        std::fprintf(stderr, "operation failed\n");
        std::exit(1);
      }
    }
    calls += 100;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return static_cast<double>(calls) / elapsed;
}

// The best rates of the library's op and of OpenSSL's, measured in turns so
// that a machine whose speed drifts treats both alike.
std::pair<double, double> Rates(const std::function<bool()>& library,
                                const std::function<bool()>& raw) {
  // These two short runs are thrown away; they let first-call work finish before anything counts.
  Rate(library, 0.1);
  Rate(raw, 0.1);
  double bestLibrary = 0, bestRaw = 0;
  for (int round = 0; round < 7; ++round) {
    // Each side keeps the fastest of its seven quarter-second runs, so a run slowed by other load
    // on the machine drops out.
    bestLibrary = std::max(bestLibrary, Rate(library, 0.25));
    bestRaw = std::max(bestRaw, Rate(raw, 0.25));
  }
  return {bestLibrary, bestRaw};
}

void Report(const char* what, double library, double raw) {
  // The last column is above 1 when plain OpenSSL is faster: 50000 /s for the library and 60000 /s
  // raw print 1.20.
  std::printf("%-44s %12.0f /s   raw OpenSSL %12.0f /s   raw/library %.2f\n", what, library, raw,
              raw / library);
}

// Signs one sample notification with a fresh key pair, then times the library's check of the whole
// message against a bare EVP verification of the same data and signature.
void BenchSignatures(unsigned bits) {
  TestKeyPair pair(bits);
  TempDir dir;
  const std::string keyFile = dir.Write("public.key", pair.PublicDer());
  const std::string data = sandbox::kSampleNotificationData;
  const Bytes signature = pair.Sign(data);
  const std::string message = data + "&Signature=" + sandbox::DecimalSignature(signature);
  // One check before the timing proves that message, signature and key file fit together.
  if (CheckInfoFromBank(keyFile.c_str(), message.c_str()) != 0) {
    std::fprintf(stderr, "the notification does not check\n");
    std::exit(1);
  }
  // d2i_PUBKEY moves the pointer it is given past the bytes it read, hence a variable of its own.
  // The key is parsed once here, outside the timed calls.
  const unsigned char* cursor = pair.PublicDer().data();
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(pair.PublicDer().size()));
  const auto [library, raw] = Rates(
      [&] { return CheckInfoFromBank(keyFile.c_str(), message.c_str()) == 0; },
      [&] {
        // The context is made and freed within each timed call, so its cost counts in the raw
        // rate. The result is held in ok so that the context is freed on failure too.
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        const bool ok =
            EVP_DigestVerifyInit(context, nullptr, EVP_sha1(), nullptr, key) == 1 &&
            EVP_DigestVerify(context, signature.data(), signature.size(),
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        EVP_MD_CTX_free(context);
        return ok;
      });
  // The raw lambda uses the key by reference, so it can be freed only after Rates has returned.
  EVP_PKEY_free(key);
  char what[64];
  std::snprintf(what, sizeof(what), "CheckInfoFromBank, %u-bit key", bits);
  Report(what, library, raw);
}

void BenchMerchantCodes() {
  const char* key = "merchant key";
  // The order matters: generate passes these by index, and the raw version hashes them in this
  // same sequence after the key and the Base64 text.
  const char* fields[] = {
      "20260101", "0755", "000123", "000042", "12.00", "para", "http://127.0.0.1/notify"};
  const char* payer = "payer";
  const char* payee = "payee";
  const char* clientIp = "127.0.0.1";
  const char* goodsType = "01";
  const char* reserved = "";
  char out[512];
  const auto generate = [&] {
    return GenMerchantCode(key, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                           fields[6], payer, payee, clientIp, goodsType, reserved, out) != nullptr;
  };

  // The same steps straight on EVP: MD5 of the key, RC4 over the plain text,
  // Base64, SHA-1 over the nine texts, hexadecimal digits.
  const ossl::LibraryContext context;
  // The algorithms are fetched once, outside the timing. They are declared after the context and
  // so are released before it. A fetch gives null when no provider offers the algorithm, which is
  // checked below.
  const ossl::Ptr<EVP_CIPHER> rc4Cipher(EVP_CIPHER_fetch(context.get(), "RC4", nullptr));
  const ossl::Ptr<EVP_MD> md5Digest(EVP_MD_fetch(context.get(), "MD5", nullptr));
  const ossl::Ptr<EVP_MD> sha1Digest(EVP_MD_fetch(context.get(), "SHA1", nullptr));
  EVP_CIPHER* rc4 = rc4Cipher.get();
  EVP_MD* md5 = md5Digest.get();
  EVP_MD* sha1 = sha1Digest.get();
  if (rc4 == nullptr || md5 == nullptr || sha1 == nullptr) {
    std::fprintf(stderr, "no RC4, MD5 or SHA-1\n");
    std::exit(1);
  }
  const auto [library, raw] = Rates(generate, [&] {
    // This buffer serves twice: first for the 16 bytes of MD5 that become the RC4 key, later for
    // the SHA-1 result.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(key, std::strlen(key), digest, &length, md5, nullptr) != 1) return false;
    char plain[512];
    const int plainLength = std::snprintf(
        plain, sizeof(plain),
        "%010u|%s<$QelSplitter$>%s<$ClientIP$>%s</$ClientIP$><$GoodsType$>%s</$GoodsType$>"
        "<$Reserved$>%s</$Reserved$>",
        12345u, payer, payee, clientIp, goodsType, reserved);
    const ossl::Ptr<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new());
    int n = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(plain);
    // RC4 is a stream cipher, so it can encrypt in place, the length stays the same and no final
    // step is needed.
    bool ok = EVP_EncryptInit_ex2(cipher.get(), rc4, digest, nullptr, nullptr) == 1 &&
              EVP_EncryptUpdate(cipher.get(), bytes, &n, bytes, plainLength) == 1;
    unsigned char base64[512];
    // Base64 turns every 3 bytes into 4 characters, so 120 bytes give 160. EVP_EncodeBlock also
    // writes a closing zero, on which the strlen below relies.
    EVP_EncodeBlock(base64, bytes, plainLength);
    const ossl::Ptr<EVP_MD_CTX> hash(EVP_MD_CTX_new());
    ok = ok && EVP_DigestInit_ex2(hash.get(), sha1, nullptr) == 1 &&
         EVP_DigestUpdate(hash.get(), key, std::strlen(key)) == 1 &&
         EVP_DigestUpdate(hash.get(), base64, std::strlen(reinterpret_cast<char*>(base64))) == 1;
    for (const char* field : fields)
      ok = ok && EVP_DigestUpdate(hash.get(), field, std::strlen(field)) == 1;
    ok = ok && EVP_DigestFinal_ex(hash.get(), digest, &length) == 1;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned i = 0; i < length; ++i) {
      // The high half of each byte comes first: 0xa7 becomes "a7". The 20 bytes of SHA-1 fill 40
      // characters, and no closing zero is added.
      out[2 * i] = kDigits[digest[i] >> 4];
      out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return ok;
  });
  Report("GenMerchantCode", library, raw);

  // The digest alone, as a yardstick for the hashing rate.
  const std::string text = std::string(key) + std::string(140, 'A') + "2026010107550001230000421" +
                           "2.00parahttp://127.0.0.1/notify";
  const double sha1Rate = Rate(
      [&] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        return EVP_Digest(text.data(), text.size(), digest, &length, sha1, nullptr) == 1;
      },
      1.0);
  std::printf("%-44s %12.0f /s\n", "raw OpenSSL SHA-1 of a merchant code's digest text", sha1Rate);
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "melvane_bank_bench",
      "Usage: melvane_bank_bench\n"
      "Times the signature check and merchant codes beside OpenSSL's own rates and\n"
      "prints the figures.\n"
      "  --help  this text\n");
  if (const auto end = commandLine.Read(argc, argv, {})) return *end;
  // The library keeps the first bank key for the life of the process: each
  // key size is measured in a child process of its own.
  for (unsigned bits : {512u, 1024u}) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      BenchSignatures(bits);
      // _Exit does not flush stdio, so the child must do it or its figures could be lost. It also
      // skips the exit handlers inherited from the parent.
      std::fflush(stdout);
      std::_Exit(0);
    }
    int status = 0;
    // A child that stopped with exit(1) or died by a signal ends the whole run here, before any
    // later figures.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the %u-bit run failed\n", bits);
      return 1;
    }
  }
  BenchMerchantCodes();
  return 0;
}
