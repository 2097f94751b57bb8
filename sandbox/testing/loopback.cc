/*
 * Looks for a 127.x.y.z address on which a given set of TCP ports can be bound. FreeLoopbackHost
 * draws random addresses and has CanBind probe the ports on each, giving up with an exception
 * after 100 draws. The probe closes its socket before it returns, so the result is a snapshot that
 * reserves nothing, and the caller still has to bind the ports itself.
 */
#include "sandbox/testing/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace sandbox {

std::string RandomLoopbackHost() {
  static thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> octet(1, 254);
  return "127." + std::to_string(octet(gen)) + "." + std::to_string(octet(gen)) + "." +
         std::to_string(octet(gen));
}

bool CanBind(const std::string& host, int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

std::string FreeLoopbackHost(std::initializer_list<int> ports) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string host = RandomLoopbackHost();
    bool all = true;
    // After the first port that fails, && skips the remaining probes for this address. An empty
    // list accepts the first address drawn.
    for (int port : ports) all = all && CanBind(host, port);
    if (all) return host;
  }
  throw std::runtime_error("no free loopback address for the stand-in's ports");
}

}  // namespace sandbox
