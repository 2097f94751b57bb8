#include "spin_then_sleep_mutex.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace varnel {
namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(SpinThenSleepMutexTest, KeepsShortAndLongHoldsApart) {
  // Short holds from every thread, with now and then one long enough that
  // the others go to sleep: no two holders overlap and no waiter is lost.
  SpinThenSleepMutex mutex;
  long counter = 0;  // changed only under the lock, in two steps
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  constexpr int kThreads = 8;
  constexpr int kPerThread = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::lock_guard<SpinThenSleepMutex> lock(mutex);
        if (inside.fetch_add(1) != 0) ++overlaps;
        const long seen = counter;
        if (i % 5000 == t) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        counter = seen + 1;
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, long{kThreads} * kPerThread);
}

TEST(SpinThenSleepMutexTest, WaiterOfALongHoldSleepsAndIsWoken) {
  SpinThenSleepMutex mutex;
  mutex.lock();
  std::atomic<bool> taken{false};
  double waiterCpu = 0;
  std::thread waiter([&] {
    const double start = ThreadCpuSeconds();
    mutex.lock();
    waiterCpu = ThreadCpuSeconds() - start;
    taken = true;
    mutex.unlock();
  });
  constexpr auto kHold = std::chrono::milliseconds(600);
  std::this_thread::sleep_for(kHold);
  EXPECT_FALSE(taken.load());
  mutex.unlock();
  waiter.join();
  EXPECT_TRUE(taken.load());
  // A waiter that spun all along would have used about the whole hold.
  EXPECT_LT(waiterCpu, 0.2);
}

}  // namespace
}  // namespace varnel
