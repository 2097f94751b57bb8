/*
 * Accepts connections on a background thread, counts them, and closes or keeps each as peers_
 * says. mu_ guards that choice and the held descriptors.
 */
#include "sandbox/testing/connection_catcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include "socket_io.h"

namespace sandbox {

ConnectionCatcher::ConnectionCatcher() : ConnectionCatcher("127.0.0.1", 0, Peers::kClosed) {}

ConnectionCatcher::ConnectionCatcher(const std::string& host, int port, Peers peers)
    : host_(host), peers_(peers) {
  fd_ = ListenOn(host, port, &port_);
  thread_ = std::thread([this] { Run(); });
}

ConnectionCatcher::~ConnectionCatcher() {
  stopping_ = true;
  // Wakes the accept below, which then fails.
  shutdown(fd_, SHUT_RDWR);
  // Joined before fd_ is closed, so the thread cannot call accept4 on a number reused for another
  // file.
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
    // The check and the push share one lock, so a peer accepted during CloseAll is closed there or
    // here.
    std::lock_guard<std::mutex> lock(mu_);
    if (peers_ == Peers::kHeld) {
      held_.push_back(peer);
    } else {
      close(peer);
    }
  }
}

}  // namespace sandbox
