// The stand-in payment server as a program: it makes a throw-away authority
// and a certificate for its address, writes the authority's certificate to a
// file, prints where it listens and serves until interrupted. As the bank it
// also makes a key pair of its own and writes the public key and a sample
// notification signed with the private one, for a merchant's program to
// check.
#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/test_keys.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: payment-server [--data FILE] [--host ADDRESS] [--port PORT]\n"
               "  --data FILE     merchants and records to serve (tab-separated, GBK)\n"
               "  --host ADDRESS  loopback address to listen on (default 127.0.0.1)\n"
               "  --port PORT     port to listen on (default: any free port)\n");
  return 2;
}

// The stand-in serves this machine only.
bool IsLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "::1";
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, host = "127.0.0.1";
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--data") {
      data = argv[++i];
    } else if (arg == "--host") {
      host = argv[++i];
    } else if (arg == "--port") {
      port = std::atoi(argv[++i]);
      if (port <= 0 || port > 65535) return Usage();
    } else {
      return Usage();
    }
  }
  if (!IsLoopback(host)) {
    std::fprintf(stderr, "payment-server: %s is no loopback address\n", host.c_str());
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
    char dir[] = "/tmp/payment-server-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const std::string caPath = std::string(dir) + "/ca.pem";
    ca.WriteCert(caPath);
    const sandbox::TestKeyPair bank(1024);
    const std::string keyPath = std::string(dir) + "/public.key";
    const std::string notificationPath = std::string(dir) + "/notification.txt";
    WriteFile(keyPath, std::string(bank.PublicDer().begin(), bank.PublicDer().end()));
    WriteFile(notificationPath, bank.SignNotification(sandbox::kSampleNotificationData));

    sandbox::PaymentServer payment(server.cert.get(), server.key.get());
    if (!data.empty()) payment.LoadFile(data);
    const int bound = payment.Start(host, port);
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("payment server listening on https://%s:%d/\n", shown.c_str(), bound);
    std::printf("trust it with SSL_CERT_FILE=%s\n", caPath.c_str());
    std::printf("bank public key: %s\n", keyPath.c_str());
    std::printf("signed sample notification: %s\n", notificationPath.c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    payment.Stop();
    for (const std::string& path : {caPath, keyPath, notificationPath}) unlink(path.c_str());
    rmdir(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "payment-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
