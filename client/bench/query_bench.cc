// Downloads N settled orders with QuerySettledOrder from the stand-in payment
// server over TLS on loopback and prints records per second, the client's own
// CPU time per record and its peak memory. Each N runs in a fresh client
// process against a server in a process of its own, so the figures are the
// library's alone. Not a test; prints its figures and exits.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "melvane.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/pki.h"

namespace {

const sandbox::Merchant kMerchant = {"0755", "0000549999", "888888", "Rk7731"};

sandbox::SettledOrder Order(int i) {
  static const char* const kCards[] = {"02", "03", "04"};
  char bill[16], serial[24], time[8];
  std::snprintf(bill, sizeof(bill), "%010d", i);
  std::snprintf(serial, sizeof(serial), "6224%012d", i);
  std::snprintf(time, sizeof(time), "%02d%02d%02d", 8 + i % 12, i % 60, (i / 60) % 60);
  const std::string cents = std::to_string(10 + i % 90);
  return {kMerchant.coNo,
          "20261203",
          "20261204",
          std::to_string(1 + i % 5000) + "." + cents,
          bill,
          std::to_string(i % 4),
          kCards[i % 3],
          "0." + cents,
          "20261203",
          time,
          "",
          serial};
}

// The server's side: starts with n orders, tells the client its port and
// authority file through out, and serves until its parent closes in.
[[noreturn]] void Serve(int n, int out, int in) {
  try {
    sandbox::TestCa ca;
    const sandbox::Credentials creds = ca.Issue("127.0.0.1");
    char dir[] = "/tmp/query-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const std::string caPath = std::string(dir) + "/ca.pem";
    ca.WriteCert(caPath);
    sandbox::PaymentServer server(creds.cert.get(), creds.key.get());
    server.AddMerchant(kMerchant);
    for (int i = 0; i < n; ++i) server.AddSettled(Order(i));
    const std::string hello = std::to_string(server.Start("127.0.0.1")) + " " + caPath + "\n";
    if (write(out, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size())) {
      throw std::runtime_error("cannot reach the client");
    }
    char byte;
    while (read(in, &byte, 1) > 0) {
    }
    server.Stop();
    unlink(caPath.c_str());
    rmdir(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server: %s\n", e.what());
    _exit(1);
  }
  _exit(0);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The client's side, in a process of its own.
[[noreturn]] void Download(int n) {
  int toClient[2], toServer[2];
  if (pipe(toClient) != 0 || pipe(toServer) != 0) _exit(1);
  const pid_t server = fork();
  if (server < 0) _exit(1);
  if (server == 0) {
    close(toClient[0]);
    close(toServer[1]);
    Serve(n, toClient[1], toServer[0]);
  }
  close(toClient[1]);
  close(toServer[0]);
  char hello[512] = {};
  size_t got = 0;
  while (got < sizeof(hello) - 1 && std::strchr(hello, '\n') == nullptr) {
    const ssize_t r = read(toClient[0], hello + got, sizeof(hello) - 1 - got);
    if (r <= 0) _exit(1);
    got += static_cast<size_t>(r);
  }
  char caPath[256] = {};
  int port = 0;
  if (std::sscanf(hello, "%d %255s", &port, caPath) != 2) _exit(1);
  setenv("SSL_CERT_FILE", caPath, 1);
  setenv("NO_PROXY", "127.0.0.0/8", 1);

  int status = SetOptions("127.0.0.1", std::to_string(port).c_str(), "");
  if (status == 0) {
    status = LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str());
  }
  if (status != 0) {
    std::fprintf(stderr, "logon: %s\n", GetLastErr(status));
    _exit(1);
  }
  const long baseKiB = PeakKiB();
  const double cpu0 = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  char* out = nullptr;
  status = QuerySettledOrder("20261201", "20261231", &out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu0;
  if (status != 0) {
    std::fprintf(stderr, "QuerySettledOrder: %s\n", GetLastErr(status));
    _exit(1);
  }
  const size_t bytes = std::strlen(out);
  const long fields = std::count(out, out + bytes, '\n');
  FreeBuffer(out);
  const long peakKiB = PeakKiB();
  close(toServer[1]);
  waitpid(server, nullptr, 0);
  if (fields != 9L * n) {
    std::fprintf(stderr, "%ld fields for %d records\n", fields, n);
    _exit(1);
  }
  std::printf(
      "%7d records %9zu bytes %7.2f s %9.0f records/s   client CPU %6.2f us/record   "
      "peak memory %6ld KiB (%6ld KiB before the query)\n",
      n, bytes, seconds, n / seconds, cpu * 1e6 / n, peakKiB, baseKiB);
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

int main() {
  // The server answers a client that has gone; a closed socket must not end it.
  signal(SIGPIPE, SIG_IGN);
  for (int n : {10000, 100000}) {
    const pid_t client = fork();
    if (client < 0) {
      std::perror("fork");
      return 1;
    }
    if (client == 0) Download(n);
    int status = 0;
    waitpid(client, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the run of %d records failed\n", n);
      return 1;
    }
  }
  return 0;
}
