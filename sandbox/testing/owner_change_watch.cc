/*
 * Defines the process's own fchown, which reports to the registered OwnerChangeWatch, if there is
 * one, and then calls the next definition. The watch notes the file's path and whether another
 * user can open it for reading. The two meet in g_watch, which holds one watch at a time, so a
 * watch has to outlive the fchown calls that picked it up.
 */
#include "sandbox/testing/owner_change_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sandbox {

namespace {

std::atomic<OwnerChangeWatch*> g_watch{nullptr};

}  // namespace

OwnerChangeWatch::OwnerChangeWatch(User other) : other_(std::move(other)) {
  OwnerChangeWatch* none = nullptr;
  if (!g_watch.compare_exchange_strong(none, this)) {
    std::fputs("OwnerChangeWatch: a watch is already on\n", stderr);
    std::abort();
  }
}

OwnerChangeWatch::~OwnerChangeWatch() { g_watch = nullptr; }

std::vector<OwnerChange> OwnerChangeWatch::changes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_;
}

void OwnerChangeWatch::Seen(int fd) {
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  OwnerChange change{n > 0 ? std::string(path, static_cast<size_t>(n)) : "(unknown)", false};
  if (n > 0) {
    // Runs before the real fchown, so the answer describes access as it was before the owner
    // changed. O_NONBLOCK keeps the open from waiting when the path is a FIFO.
    change.openToOther = RunAsUser(other_, [&change] {
      const int opened = open(change.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (opened < 0) return false;
      close(opened);
      return true;
    });
  }
  // Taken only now, so changes() is not held up while the file is probed.
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back(std::move(change));
}

}  // namespace sandbox

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
  using Function = int (*)(int, uid_t, gid_t);
  // RTLD_NEXT finds the definition after this one in the search order; calling fchown by name here
  // would recurse.
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "fchown"));
  if (sandbox::OwnerChangeWatch* watch = sandbox::g_watch.load()) watch->Seen(fd);
  return next(fd, owner, group);
}
