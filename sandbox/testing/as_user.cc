#include "sandbox/testing/as_user.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace sandbox {

namespace {

// Gives the calling process user's ids, the groups first: they need the
// rights the change of user gives up.
bool Become(const User& user) {
  return setgroups(user.groups.size(), user.groups.data()) == 0 && setgid(user.gid) == 0 &&
         setuid(user.uid) == 0;
}

}  // namespace

bool RunAsUser(const User& user, const std::function<bool()>& step) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!Become(user)) _exit(2);
    // Nothing may leave the child but its status: an exception caught by the
    // test framework would go on to run the rest of the tests as the user.
    try {
      _exit(step() ? 0 : 1);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "as user %u: %s\n", static_cast<unsigned>(user.uid), e.what());
    } catch (...) {
      std::fprintf(stderr, "as user %u: an exception\n", static_cast<unsigned>(user.uid));
    }
    _exit(1);
  }
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

WaitingProcess::WaitingProcess(const User& user) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    if (!Become(user) || prctl(PR_SET_DUMPABLE, 1) != 0 || write(ready[1], "", 1) != 1) _exit(1);
    while (true) pause();
  }
  close(ready[1]);
  char byte;
  if (pid_ < 0 || read(ready[0], &byte, 1) != 1) Stop();
  close(ready[0]);
}

WaitingProcess::~WaitingProcess() { Stop(); }

void WaitingProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace sandbox
