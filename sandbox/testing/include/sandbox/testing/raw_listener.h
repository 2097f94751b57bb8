// A plain HTTP listener on port 80 of a loopback address of its own, for
// tests of what goes over the wire: it keeps each request's head exactly as
// it arrived and answers with a fixed head followed by a fixed body, by a
// body that never ends, or by one that trickles in a byte at a time.
#ifndef SANDBOX_TESTING_RAW_LISTENER_H_
#define SANDBOX_TESTING_RAW_LISTENER_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

class RawListener {
 public:
  struct Answer {
    // Sent as it is: normally the status line and headers, each line ended
    // by "\r\n", blank line included; a head cut short is sent cut short.
    std::string head;
    std::string body;
    bool endless = false;  // the body repeated until the peer goes away
    // When set, the body goes out one byte at a time, this long apart.
    std::chrono::milliseconds drip{0};
  };

  // Listens at once; throws std::runtime_error when it cannot.
  explicit RawListener(Answer answer);
  ~RawListener();

  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  const std::string& host() const { return host_; }
  // The head of every request so far, up to and including its blank line.
  std::vector<std::string> Heads() const;

 private:
  void Run();
  void Serve(int peer);
  // Sends the body; false when the peer went away or the listener stops.
  bool SendBody(int peer);

  const Answer answer_;
  std::string host_;
  int fd_ = -1;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_RAW_LISTENER_H_
