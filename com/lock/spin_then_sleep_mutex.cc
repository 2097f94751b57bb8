#include "spin_then_sleep_mutex.h"

#include <chrono>

namespace varnel {

namespace {

using Clock = std::chrono::steady_clock;

// How long a waiter spins before it sleeps: long enough for a queue of
// threads making cheap calls to pass, even to one that loses the lock to
// others a few times, and short against a call that waits on the network.
constexpr std::chrono::microseconds kSpinFor{200};

// The longest pause between two looks at the lock, in pause instructions.
constexpr int kMaxBackoff = 64;

inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

bool SpinThenSleepMutex::SpinForIt() {
  const Clock::time_point until = Clock::now() + kSpinFor;
  int backoff = 1;
  do {
    for (int i = 0; i < 64; ++i) {
      // Only read while it is held, so that waiters do not pull its cache
      // line away from the holder; and back off, so that they do not all
      // rush at it the moment it is let go.
      if (!locked_.load(std::memory_order_relaxed) &&
          !locked_.exchange(true, std::memory_order_acquire)) {
        return true;
      }
      for (int p = 0; p < backoff; ++p) CpuPause();
      if (backoff < kMaxBackoff) backoff *= 2;
    }
  } while (Clock::now() < until);
  return false;
}

void SpinThenSleepMutex::LockContended() {
  // A sleeper woken spins again, as a newcomer does, rather than sleeping
  // again at once, so that a stream of short holds cannot keep it out.
  while (!SpinForIt()) {
    std::unique_lock<std::mutex> sleep(sleep_);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    const bool taken = !locked_.exchange(true, std::memory_order_seq_cst);
    if (!taken) wake_.wait(sleep);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    if (taken) return;
  }
}

void SpinThenSleepMutex::WakeOne() {
  // Taken so that the notice cannot fall between a sleeper's last attempt
  // and its wait.
  { const std::lock_guard<std::mutex> sleep(sleep_); }
  wake_.notify_one();
}

}  // namespace varnel
