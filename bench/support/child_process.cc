#include "bench/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace bench {

bool RunInChildProcess(const char* who, void* figures, size_t size,
                       const std::function<void(void* figures)>& measure) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  // What the parent has buffered would otherwise be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    close(pipeFds[0]);
    try {
      // The child's own copy of figures: the parent's stays as it was.
      measure(figures);
      if (write(pipeFds[1], figures, size) != static_cast<ssize_t>(size)) _exit(1);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", who, e.what());
      _exit(1);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  const bool got = read(pipeFds[0], figures, size) == static_cast<ssize_t>(size);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
