// A plain HTTP listener on port 80 of a loopback address of its own, for the
// emulator's tests: it keeps each request's head exactly as it arrived and
// answers with a fixed head followed by a fixed body, or by a body that never
// ends.
#ifndef TOOLS_NOTIFY_EMULATOR_TESTING_RAW_LISTENER_H_
#define TOOLS_NOTIFY_EMULATOR_TESTING_RAW_LISTENER_H_

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellaro {
namespace testing {

class RawListener {
 public:
  struct Answer {
    std::string head;  // status line and headers, each line ended by "\r\n", blank line included
    std::string body;
    bool endless = false;  // the body repeated until the peer goes away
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

  const Answer answer_;
  std::string host_;
  int fd_ = -1;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace testing
}  // namespace pellaro

#endif  // TOOLS_NOTIFY_EMULATOR_TESTING_RAW_LISTENER_H_
