#include "sandbox/testing/connection_catcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace sandbox {

ConnectionCatcher::ConnectionCatcher() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(addr);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 64) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    close(fd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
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
}

std::string ConnectionCatcher::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void ConnectionCatcher::Run() {
  while (!stopping_) {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    ++connections_;
    close(peer);
  }
}

}  // namespace sandbox
