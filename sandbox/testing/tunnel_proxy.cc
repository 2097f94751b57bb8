#include "sandbox/testing/tunnel_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "socket_io.h"

namespace sandbox {

namespace {

// How often a relay that moves nothing looks whether the proxy stops.
constexpr int kStopCheckMs = 100;

// A connection to "a.b.c.d:port" as a CONNECT request line names it; -1
// when the line names none or nothing answers there.
int ConnectTo(const std::string& requestLine) {
  const std::string prefix = "CONNECT ";
  if (requestLine.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::size_t end = requestLine.find(' ', prefix.size());
  const std::string target = requestLine.substr(prefix.size(), end - prefix.size());
  const std::size_t colon = target.rfind(':');
  if (colon == std::string::npos) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  const unsigned long port = std::strtoul(target.c_str() + colon + 1, nullptr, 10);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (port == 0 || port > 65535 ||
      inet_pton(AF_INET, target.substr(0, colon).c_str(), &addr.sin_addr) != 1) {
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TunnelProxy::TunnelProxy(std::string head) : head_(std::move(head)) {
  fd_ = ListenOn("127.0.0.1", 0, &port_);
  thread_ = std::thread([this] { Run(); });
}

TunnelProxy::~TunnelProxy() {
  stopping_ = true;
  // Wakes the accept, which then fails; a relay sees the flag within its
  // next check.
  shutdown(fd_, SHUT_RDWR);
  thread_.join();
  close(fd_);
}

std::string TunnelProxy::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> TunnelProxy::Heads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void TunnelProxy::Run() {
  while (!stopping_) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    close(client);
  }
}

void TunnelProxy::Serve(int client) {
  const Receive receive = [client](char* buffer, std::size_t size) {
    return static_cast<long>(recv(client, buffer, size, 0));
  };
  RequestHead read;
  if (!ReadHead(receive, &read) || !read.whole) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(read.head);
  }
  if (!SendAll(client, head_)) return;
  const int server = ConnectTo(read.head.substr(0, read.head.find("\r\n")));
  if (server < 0) return;
  // What the client sent beyond its head goes on first.
  if (SendAll(server, read.after)) Relay(client, server);
  close(server);
}

void TunnelProxy::Relay(int client, int server) {
  pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  char buffer[16384];
  while (!stopping_) {
    const int ready = poll(fds, 2, kStopCheckMs);
    if (ready < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = recv(fds[i].fd, buffer, sizeof(buffer), 0);
      if (n <= 0 ||
          !SendAll(fds[1 - i].fd, std::string_view(buffer, static_cast<std::size_t>(n)))) {
        return;
      }
    }
  }
}

}  // namespace sandbox
