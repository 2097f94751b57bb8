// The stand-in payment server as a program: it makes a throw-away authority
// and a certificate for its address, writes the authority's certificate to a
// file, prints where it listens and serves until interrupted. As the bank it
// also makes a key pair of its own and writes the public key and a sample
// notification signed with the private one, for a merchant's program to
// check.
#include <cstdio>
#include <optional>
#include <string>

#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/stand_in.h"
#include "sandbox/testing/test_keys.h"

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "payment-server",
      "Usage: payment-server [--data FILE] [--host ADDRESS] [--port PORT]\n"
      "  --data FILE     merchants and records to serve (tab-separated, GBK)\n"
      "  --host ADDRESS  loopback address to listen on (default 127.0.0.1)\n"
      "  --port PORT     port to listen on (default: any free port)\n"
      "  --help          this text\n");
  std::optional<std::string> dataOption, hostOption, portOption;
  if (const auto end = commandLine.Read(
          argc, argv, {{"data", &dataOption}, {"host", &hostOption}, {"port", &portOption}})) {
    return *end;
  }
  const std::string data = dataOption.value_or("");
  int port = 0;
  if (portOption && !commandLine.Number("--port", *portOption, 1, 65535, &port)) return 2;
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
