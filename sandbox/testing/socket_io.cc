/*
 * Holds the blocking socket steps that the listeners share. ListenOn opens the listening socket
 * and hands its descriptor to the caller, who must close it. SendAll and ReadHead loop over
 * partial transfers, and ReadHead takes its bytes through a callback, so it works the same for
 * TLS.
 */
#include "socket_io.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace sandbox {

int ListenOn(const std::string& host, int port, int* boundPort) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof(addr);
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
  // getsockname has overwritten addr, so a request for port 0 reports the port actually assigned.
  if (boundPort != nullptr) *boundPort = ntohs(addr.sin_port);
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadHead(const Receive& receive, RequestHead* read) {
  std::string bytes;
  char buffer[4096];
  std::size_t end;
  // The search covers all bytes so far, so a blank line split between reads, "\r\n\r" and then
  // "\n", is still found. Each read is capped at the room left, which keeps the total within
  // kLongestHead.
  while ((end = bytes.find("\r\n\r\n")) == std::string::npos && bytes.size() < kLongestHead) {
    const long n = receive(buffer, std::min(sizeof(buffer), kLongestHead - bytes.size()));
    if (n <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  read->whole = end != std::string::npos;
  // Copied before the resize cuts it off. For "A\r\n\r\nBC", end is 1, after becomes "BC" and head
  // keeps the first 5 bytes.
  read->after = read->whole ? bytes.substr(end + 4) : std::string();
  if (read->whole) bytes.resize(end + 4);
  read->head = std::move(bytes);
  return true;
}

}  // namespace sandbox
