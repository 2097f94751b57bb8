#include "sandbox/testing/raw_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "sandbox/testing/loopback.h"

namespace sandbox {

namespace {

constexpr std::size_t kLongestHead = 1 << 16;

bool SendAll(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RawListener::RawListener(Answer answer)
    : answer_(std::move(answer)),
      host_(FreeLoopbackHost({80})),
      fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(80);
  inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 16) != 0) {
    close(fd_);
    throw std::runtime_error("cannot listen on " + host_ + ":80");
  }
  thread_ = std::thread([this] { Run(); });
}

RawListener::~RawListener() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Ends a drip at once and wakes the accept, which then fails.
  stopped_.notify_all();
  shutdown(fd_, SHUT_RDWR);
  thread_.join();
  close(fd_);
}

std::vector<std::string> RawListener::Heads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void RawListener::Run() {
  for (;;) {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      continue;
    }
    Serve(peer);
    close(peer);
  }
}

void RawListener::Serve(int peer) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kLongestHead) {
    const ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 4));
  }
  if (!SendAll(peer, answer_.head)) return;
  while (SendBody(peer) && answer_.endless) {
  }
}

bool RawListener::SendBody(int peer) {
  if (answer_.drip.count() == 0) return SendAll(peer, answer_.body);
  for (const char byte : answer_.body) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_.wait_for(lock, answer_.drip, [this] { return stopping_; })) return false;
    lock.unlock();
    if (!SendAll(peer, std::string(1, byte))) return false;
  }
  return true;
}

}  // namespace sandbox
