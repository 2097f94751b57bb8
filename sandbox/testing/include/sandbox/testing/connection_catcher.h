// A TCP listener that takes every connection made to it and counts them. By
// default on 127.0.0.1, closing each at once, for tests that show nothing
// leaves the client: named as its proxy, it would see any request the client
// made. Holding its connections open without a byte, it is a server that
// accepts and then stays silent.
#ifndef SANDBOX_TESTING_CONNECTION_CATCHER_H_
#define SANDBOX_TESTING_CONNECTION_CATCHER_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

class ConnectionCatcher {
 public:
  // What becomes of a connection once counted.
  enum class Peers {
    kClosed,  // closed at once
    kHeld,    // kept open, nothing read or sent, until the catcher ends
  };

  // Listens on a free port of 127.0.0.1 at once, closing every connection;
  // throws std::runtime_error when it cannot.
  ConnectionCatcher();
  // Listens on port of host (an IPv4 address) at once; throws
  // std::runtime_error when it cannot.
  ConnectionCatcher(const std::string& host, int port, Peers peers);
  ~ConnectionCatcher();

  ConnectionCatcher(const ConnectionCatcher&) = delete;
  ConnectionCatcher& operator=(const ConnectionCatcher&) = delete;

  // "host:port", as a proxy setting names it.
  std::string Address() const;
  int Connections() const { return connections_; }

  // Closes the connections held so far, and every later one at once. Any
  // thread may call it.
  void CloseAll();

 private:
  void Run();

  const std::string host_;
  int fd_;
  int port_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  Peers peers_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_CONNECTION_CATCHER_H_
