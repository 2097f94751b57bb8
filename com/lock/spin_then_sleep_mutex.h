// A lock for a resource that is mostly held for nanoseconds but sometimes for
// seconds: a waiter spins, briefly, for a holder that will soon be done, and
// sleeps once the holder has kept it longer than that.
#ifndef COM_SPIN_THEN_SLEEP_MUTEX_H_
#define COM_SPIN_THEN_SLEEP_MUTEX_H_

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace varnel {

class SpinThenSleepMutex {
 public:
  SpinThenSleepMutex() = default;
  SpinThenSleepMutex(const SpinThenSleepMutex&) = delete;
  SpinThenSleepMutex& operator=(const SpinThenSleepMutex&) = delete;

  void lock() {
    if (!locked_.exchange(true, std::memory_order_acquire)) return;
    LockContended();
  }

  void unlock() {
    // Sequentially consistent, with the load after it: a sleeper counts
    // itself before its last attempt, so either that attempt finds the lock
    // free or this load sees the sleeper.
    locked_.store(false, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0) WakeOne();
  }

 private:
  // Spins for the lock a while; whether it was taken.
  bool SpinForIt();
  void LockContended();
  void WakeOne();

  // The two words every lock and unlock touch share a cache line of their own.
  alignas(64) std::atomic<bool> locked_{false};
  std::atomic<int> sleepers_{0};
  alignas(64) std::mutex sleep_;
  std::condition_variable wake_;
};

}  // namespace varnel

#endif  // COM_SPIN_THEN_SLEEP_MUTEX_H_
