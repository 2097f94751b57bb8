#include "sandbox/testing/as_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace sandbox {

bool RunAsUser(const User& user, const std::function<bool()>& step) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The groups first: they need the rights the change of user gives up.
    if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
        setuid(user.uid) != 0) {
      _exit(2);
    }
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

}  // namespace sandbox
