// An HTTP proxy on a free port of 127.0.0.1 for tests of what a client makes
// of a proxy's answer: it answers every request with a fixed head and then,
// for a CONNECT to an IPv4 address, carries the bytes both ways between the
// client and the port the request names until either side closes. It keeps
// each request's head as it arrived.
#ifndef SANDBOX_TESTING_TUNNEL_PROXY_H_
#define SANDBOX_TESTING_TUNNEL_PROXY_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

class TunnelProxy {
 public:
  // head is sent as it is, blank line included. Listens at once; throws
  // std::runtime_error when it cannot.
  explicit TunnelProxy(std::string head);
  ~TunnelProxy();

  TunnelProxy(const TunnelProxy&) = delete;
  TunnelProxy& operator=(const TunnelProxy&) = delete;

  // "127.0.0.1:port", as a proxy setting names it.
  std::string Address() const;
  // The head of every request so far, up to and including its blank line.
  std::vector<std::string> Heads() const;

 private:
  void Run();
  void Serve(int client);
  // Carries bytes between the two until either closes or the proxy stops.
  void Relay(int client, int server);

  const std::string head_;
  int fd_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_TUNNEL_PROXY_H_
