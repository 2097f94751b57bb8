// The stand-in payment server as a program: it makes a throw-away authority
// and a certificate for its address, writes the authority's certificate to a
// file, prints where it listens and serves until interrupted. As the bank it
// also makes a key pair of its own and writes the public key and a sample
// notification signed with the private one, for a merchant's program to
// check.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/stand_in.h"
#include "sandbox/testing/test_keys.h"

namespace {

// To standard output when asked for, else, after wrong options, to standard
// error; returns the exit status.
int Usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: payment-server [--data FILE] [--host ADDRESS] [--port PORT]\n"
               "  --data FILE     merchants and records to serve (tab-separated, GBK)\n"
               "  --host ADDRESS  loopback address to listen on (default 127.0.0.1)\n"
               "  --port PORT     port to listen on (default: any free port)\n");
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> dataOption, hostOption, portOption;
  if (sandbox::AsksForHelp(argc, argv)) return Usage(stdout);
  if (!sandbox::ReadOptions(
          argc, argv,
          {{"--data", &dataOption}, {"--host", &hostOption}, {"--port", &portOption}})) {
    return Usage();
  }
  const std::string data = dataOption.value_or("");
  int port = 0;
  if (portOption) {
    port = std::atoi(portOption->c_str());
    if (port <= 0 || port > 65535) return Usage();
  }
  // The stand-in serves this machine only.
  const std::string host = hostOption.value_or("127.0.0.1");
  if (!sandbox::IsIpv4Loopback(host) && host != "::1") {
    std::fprintf(stderr, "payment-server: %s is no loopback address\n", host.c_str());
    return 2;
  }

  return sandbox::RunStandIn("payment-server", host, [&](sandbox::StandInRun& run) {
    const sandbox::TestKeyPair bank(1024);
    const std::string keyPath =
        run.WriteFile("public.key", std::string(bank.PublicDer().begin(), bank.PublicDer().end()));
    const std::string notificationPath =
        run.WriteFile("notification.txt", bank.SignNotification(sandbox::kSampleNotificationData));

    sandbox::PaymentServer payment(run.credentials().cert.get(), run.credentials().key.get());
    if (!data.empty()) payment.LoadFile(data);
    const int bound = payment.Start(host, port);
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("payment server listening on https://%s:%d/\n", shown.c_str(), bound);
    std::printf("trust it with SSL_CERT_FILE=%s\n", run.caPath().c_str());
    std::printf("bank public key: %s\n", keyPath.c_str());
    std::printf("signed sample notification: %s\n", notificationPath.c_str());
    run.WaitForStop();
    payment.Stop();
  });
}
