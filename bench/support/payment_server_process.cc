/*
 * Forks a child that runs the server and joins it to the parent with two pipes. One brings the
 * port up as a line of text after Start returns; the other carries no data, and its closing is the
 * signal to stop. The destructor therefore closes its end first and only then waits, since the
 * child would otherwise go on serving.
 */
#include "bench/support/payment_server_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// The server's process: writes the port to out and serves until its parent
// closes in.
[[noreturn]] void Serve(const sandbox::TestCa& ca,
                        const std::function<void(sandbox::PaymentServer&)>& load, int out, int in) {
  try {
    const sandbox::Credentials creds = ca.Issue("127.0.0.1");
    sandbox::PaymentServer server(creds.cert.get(), creds.key.get());
    load(server);
    const std::string port = std::to_string(server.Start("127.0.0.1")) + "\n";
    if (write(out, port.data(), port.size()) != static_cast<ssize_t>(port.size())) _exit(1);
    char byte;
    // Blocks until end of file, which comes when the last copy of the write end is closed, so also
    // when the parent dies.
    while (read(in, &byte, 1) > 0) {
    }
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server: %s\n", e.what());
    _exit(1);
  }
  _exit(0);
}

void Reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

PaymentServerProcess::PaymentServerProcess(
    const sandbox::TestCa& ca, const std::function<void(sandbox::PaymentServer&)>& load) {
  int toParent[2], toServer[2];
  if (pipe(toParent) != 0) throw std::runtime_error("pipe failed");
  if (pipe(toServer) != 0) {
    close(toParent[0]);
    close(toParent[1]);
    throw std::runtime_error("pipe failed");
  }
  // What the parent has buffered would otherwise be written twice.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(toParent[0]);
    // A copy kept here would hold off the end of file that Serve waits for.
    close(toServer[1]);
    Serve(ca, load, toParent[1], toServer[0]);
  }
  // With this copy closed, a child that exits before sending its port makes the read below return
  // 0 instead of blocking.
  close(toParent[1]);
  close(toServer[0]);
  stop_ = toServer[1];
  // The read leaves the last zero byte alone, so atoi finds a terminated string.
  char portText[16] = {};
  const bool started = pid_ > 0 && read(toParent[0], portText, sizeof(portText) - 1) > 0;
  close(toParent[0]);
  if (!started) {
    close(stop_);
    if (pid_ > 0) Reap(pid_);
    throw std::runtime_error(pid_ < 0 ? "fork failed" : "the server did not start");
  }
  port_ = std::atoi(portText);
}

PaymentServerProcess::~PaymentServerProcess() {
  close(stop_);
  Reap(pid_);
}

}  // namespace bench
