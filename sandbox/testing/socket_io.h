// What the test support's listeners share: a listening socket, sending all
// of a text, and reading a request's head, over a plain socket or TLS alike.
#ifndef SANDBOX_TESTING_SOCKET_IO_H_
#define SANDBOX_TESTING_SOCKET_IO_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sandbox {

// The most of a request's head a listener reads.
constexpr std::size_t kLongestHead = 1 << 16;

// A socket listening on port of host (an IPv4 address; port 0: a free one),
// which port it took put in *boundPort when boundPort is not null. Throws
// std::runtime_error when it cannot.
int ListenOn(const std::string& host, int port, int* boundPort);

// Sends all of bytes on fd, raising no SIGPIPE; false when the peer went away.
bool SendAll(int fd, std::string_view bytes);

// Reads as recv() does: above 0 the bytes it put in buffer, else the end.
using Receive = std::function<long(char* buffer, std::size_t size)>;

struct RequestHead {
  // Up to and including its blank line; when none came within kLongestHead
  // bytes, those bytes.
  std::string head;
  bool whole = false;  // whether head ends in its blank line
  std::string after;   // what came after the blank line in the same reads
};

// Reads a request's head through receive, no more than kLongestHead bytes
// in all; false when the peer ended before its blank line or that bound.
bool ReadHead(const Receive& receive, RequestHead* read);

}  // namespace sandbox

#endif  // SANDBOX_TESTING_SOCKET_IO_H_
