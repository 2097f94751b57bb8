// The stand-in merchant web server as a program: it makes a throw-away
// authority and a certificate for its address, writes the authority's
// certificate to a file, prints where it listens and serves until interrupted.
// Ports 80 and 443 need root.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "sandbox/merchant-server/merchant_server.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/stand_in.h"

namespace {

// Whether the key file can be read, as every notification's check reads it;
// if not, says so on standard error, naming the file.
bool KeyFileReadable(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file != nullptr && (std::fgetc(file.get()) != EOF || !std::ferror(file.get()))) return true;
  std::fprintf(stderr, "merchant-server: cannot read the key file \"%s\": %s\n", path.c_str(),
               std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "merchant-server",
      "Usage: merchant-server --key FILE [--host ADDRESS]\n"
      "  --key FILE      the bank's public key file that recv_notify.asp checks with\n"
      "  --host ADDRESS  loopback address to listen on, ports 80 and 443\n"
      "                  (default 127.0.0.1)\n"
      "  --help          this text\n");
  std::optional<std::string> keyOption, hostOption;
  if (const auto end = commandLine.Read(argc, argv, {{"key", &keyOption}, {"host", &hostOption}})) {
    return *end;
  }
  if (!keyOption) return commandLine.Wrong("--key FILE is needed");
  const std::string keyFile = *keyOption;
  // The stand-in serves this machine only.
  const std::string host = hostOption.value_or("127.0.0.1");
  if (!sandbox::IsIpv4Loopback(host)) {
    std::fprintf(stderr, "merchant-server: %s is no IPv4 loopback address\n", host.c_str());
    return 2;
  }
  if (!KeyFileReadable(keyFile)) return 1;

  return sandbox::RunStandIn("merchant-server", host, [&](sandbox::StandInRun& run) {
    sandbox::MerchantServer merchant(run.credentials().cert.get(), run.credentials().key.get(),
                                     keyFile);
    merchant.Start(host);
    std::printf("merchant server listening on http://%s/ and https://%s/\n", host.c_str(),
                host.c_str());
    std::printf("notifications: http://%s/recv_notify.asp?... checked with %s\n", host.c_str(),
                keyFile.c_str());
    std::printf("trust its HTTPS with SSL_CERT_FILE=%s\n", run.caPath().c_str());
    run.WaitForStop();
    merchant.Stop();
  });
}
