// A step of a test run as another user, for tests, run as root, of what a
// user can still do with files root has changed.
#ifndef SANDBOX_TESTING_AS_USER_H_
#define SANDBOX_TESTING_AS_USER_H_

#include <sys/types.h>

#include <functional>
#include <vector>

namespace sandbox {

struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary; none but these
};

// Runs step in a child process that has become user, and says whether it
// returned true: false also when the child could not be made, could not
// become user, or ended any other way, an exception from step included
// (its message goes to standard error). The step reports its own failures
// on standard error, as what it asserts stays in the child.
bool RunAsUser(const User& user, const std::function<bool()>& step);

// A process that has become user and waits, as long as the object lives. It
// is dumpable, as a process the user started is, so that its folder under
// /proc is the user's.
class WaitingProcess {
 public:
  explicit WaitingProcess(const User& user);
  ~WaitingProcess();
  WaitingProcess(const WaitingProcess&) = delete;
  WaitingProcess& operator=(const WaitingProcess&) = delete;

  // The process, waiting; -1 when it could not be made.
  pid_t pid() const { return pid_; }

 private:
  void Stop();

  pid_t pid_ = -1;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_AS_USER_H_
