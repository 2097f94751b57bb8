#include "sandbox/testing/tunnel_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace sandbox {

namespace {

constexpr std::size_t kLongestHead = 1 << 16;
// How often a relay that moves nothing looks whether the proxy stops.
constexpr int kStopCheckMs = 100;

bool SendAll(int fd, const char* bytes, std::size_t size) {
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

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

TunnelProxy::TunnelProxy(std::string head)
    : head_(std::move(head)), fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(addr);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 16) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    close(fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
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
  std::string head;
  char buffer[4096];
  std::size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < kLongestHead) {
    const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  if (end == std::string::npos) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head.substr(0, end + 4));
  }
  if (!SendAll(client, head_.data(), head_.size())) return;
  const int server = ConnectTo(head.substr(0, head.find("\r\n")));
  if (server < 0) return;
  // What the client sent beyond its head goes on first.
  const std::string early = head.substr(end + 4);
  if (SendAll(server, early.data(), early.size())) Relay(client, server);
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
      if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n))) return;
    }
  }
}

}  // namespace sandbox
