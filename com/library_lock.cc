#include "library_lock.h"

#include <dlfcn.h>

#include "absl/base/attributes.h"
#include "absl/synchronization/mutex.h"

namespace varnel {

namespace {

// Most calls hold it for a few dozen nanoseconds, a query for seconds.
ABSL_CONST_INIT absl::Mutex g_libraryMutex(absl::kConstInit);

// A thread that has waited for an absl::Mutex keeps a record that a
// thread-exit hook in absl frees. absl came into the process with the
// component and would leave with it, so a caller's thread that waited here
// and ends after the component was unloaded would run code no longer there:
// absl stays loaded for the rest of the process instead.
bool KeepAbslLoaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&absl::SetMutexDeadlockDetectionMode), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  void* absl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (absl == nullptr) return false;
  dlclose(absl);
  return true;
}

}  // namespace

bool LibraryLockReady() {
  static const bool ready = [] {
    // Debian's absl is built with its debug checks, which record every lock
    // taken in a process-wide lock-order graph under a lock of their own:
    // taking the library lock costs three times as much, a cheap call a
    // quarter more. The library lock is never held while another is taken,
    // so it can close no cycle for them to find.
    absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
    return KeepAbslLoaded();
  }();
  return ready;
}

LibraryLock::LibraryLock() { g_libraryMutex.Lock(); }

LibraryLock::~LibraryLock() { g_libraryMutex.Unlock(); }

}  // namespace varnel
