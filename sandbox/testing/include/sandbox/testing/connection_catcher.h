// A TCP listener on 127.0.0.1 that takes every connection made to it and
// counts them, for tests that show nothing leaves the client: named as its
// proxy, it would see any request the client made.
#ifndef SANDBOX_TESTING_CONNECTION_CATCHER_H_
#define SANDBOX_TESTING_CONNECTION_CATCHER_H_

#include <atomic>
#include <string>
#include <thread>

namespace sandbox {

class ConnectionCatcher {
 public:
  // Listens at once; throws std::runtime_error when it cannot.
  ConnectionCatcher();
  ~ConnectionCatcher();

  ConnectionCatcher(const ConnectionCatcher&) = delete;
  ConnectionCatcher& operator=(const ConnectionCatcher&) = delete;

  // "127.0.0.1:port", as a proxy setting names it.
  std::string Address() const;
  int Connections() const { return connections_; }

 private:
  void Run();

  int fd_;
  int port_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_CONNECTION_CATCHER_H_
