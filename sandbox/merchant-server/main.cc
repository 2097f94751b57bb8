// The stand-in merchant web server as a program: it makes a throw-away
// authority and a certificate for its address, writes the authority's
// certificate to a file, prints where it listens and serves until interrupted.
// Ports 80 and 443 need root.
#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "sandbox/merchant-server/merchant_server.h"
#include "sandbox/testing/pki.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: merchant-server --key FILE [--host ADDRESS]\n"
               "  --key FILE      the bank's public key file that recv_notify.asp checks with\n"
               "  --host ADDRESS  loopback address to listen on, ports 80 and 443\n"
               "                  (default 127.0.0.1)\n");
  return 2;
}

// The stand-in serves this machine only.
bool IsLoopback(const std::string& host) {
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keyFile, host = "127.0.0.1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--key") {
      keyFile = argv[++i];
    } else if (arg == "--host") {
      host = argv[++i];
    } else {
      return Usage();
    }
  }
  if (keyFile.empty()) return Usage();
  if (!IsLoopback(host)) {
    std::fprintf(stderr, "merchant-server: %s is no IPv4 loopback address\n", host.c_str());
    return 2;
  }

  // SIGINT and SIGTERM are taken by sigwait below, on this thread only.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  try {
    sandbox::TestCa ca;
    const sandbox::Credentials server = ca.Issue(host);
    sandbox::MerchantServer merchant(server.cert.get(), server.key.get(), keyFile);
    merchant.Start(host);
    char dir[] = "/tmp/merchant-server-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const std::string caPath = std::string(dir) + "/ca.pem";
    ca.WriteCert(caPath);
    std::printf("merchant server listening on http://%s/ and https://%s/\n", host.c_str(),
                host.c_str());
    std::printf("notifications: http://%s/recv_notify.asp?... checked with %s\n", host.c_str(),
                keyFile.c_str());
    std::printf("trust its HTTPS with SSL_CERT_FILE=%s\n", caPath.c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    merchant.Stop();
    unlink(caPath.c_str());
    rmdir(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "merchant-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
