#include "sandbox/testing/connection_catcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace sandbox {

ConnectionCatcher::ConnectionCatcher() : ConnectionCatcher("127.0.0.1", 0, Peers::kClosed) {}

ConnectionCatcher::ConnectionCatcher(const std::string& host, int port, Peers peers)
    : host_(host), fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), peers_(peers) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof(addr);
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 64) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    close(fd_);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

ConnectionCatcher::~ConnectionCatcher() {
  stopping_ = true;
  // Wakes the accept below, which then fails.
  shutdown(fd_, SHUT_RDWR);
  thread_.join();
  close(fd_);
  CloseAll();
}

std::string ConnectionCatcher::Address() const { return host_ + ":" + std::to_string(port_); }

void ConnectionCatcher::CloseAll() {
  std::lock_guard<std::mutex> lock(mu_);
  peers_ = Peers::kClosed;
  for (const int peer : held_) close(peer);
  held_.clear();
}

void ConnectionCatcher::Run() {
  while (!stopping_) {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> lock(mu_);
    if (peers_ == Peers::kHeld) {
      held_.push_back(peer);
    } else {
      close(peer);
    }
  }
}

}  // namespace sandbox
