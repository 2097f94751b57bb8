/*
 * Tests the main queue and dispatch_once. Tests that queue from the main thread drain by hand;
 * those with workers let HostLoop drain on the test's own thread, which must be the process's
 * first, until the workers or their blocks set a flag. The main queue is one object shared by
 * these tests, so a test has to leave it empty for the next.
 */
#include "platform/foundation/dispatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace foundation {
namespace {

DispatchQueue& Main() { return dispatch_get_main_queue(); }

// A host's event loop in miniature: sleeps until the queue's wake-up, then
// drains, until `done`.
class HostLoop {
 public:
  HostLoop() {
    Main().setWakeUp([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
      wake_.notify_one();
    });
  }
  // The wake-up captures this, so it is taken back before the object goes. Threads that queue
  // blocks must be joined by then, since async() may still be calling its own copy.
  ~HostLoop() { Main().setWakeUp(nullptr); }

  void RunUntil(const std::atomic<bool>& done) {
    while (!done) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // woken_ keeps a wake-up that arrives while drain() is running, before the wait begins.
        // The 100 ms limit makes the loop look at done again when it was set without a block being
        // queued, as the worker in the sync test does.
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return woken_; });
        woken_ = false;
      }
      Main().drain();
    }
    Main().drain();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

TEST(MainQueueTest, RunsQueuedBlocksInOrderWhenDrained) {
  std::string ran;
  dispatch_async(Main(), [&] { ran += "a"; });
  dispatch_async(Main(), [&] {
    ran += "b";
    // Queued while draining: waits for the next drain.
    dispatch_async(Main(), [&] { ran += "d"; });
  });
  dispatch_async(Main(), [&] { ran += "c"; });
  EXPECT_EQ(ran, "") << "nothing runs before the host drains";
  EXPECT_EQ(Main().drain(), 3u);
  EXPECT_EQ(ran, "abc");
  EXPECT_EQ(Main().drain(), 1u);
  EXPECT_EQ(ran, "abcd");
  EXPECT_EQ(Main().drain(), 0u);
}

TEST(MainQueueTest, BlocksFromOtherThreadsRunOnTheMainThreadInEachThreadsOrder) {
  HostLoop loop;
  constexpr int kThreads = 4;
  constexpr int kBlocks = 50;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offMain{0};
  // Counts down from 4 * 50 = 200, so done is set by the last block of all, after every push.
  std::atomic<int> left{kThreads * kBlocks};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i) {
        dispatch_async(Main(), [&, t, i] {
          if (!IsMainThread()) ++offMain;
          seen[t].push_back(i);  // main thread only: no lock needed
          if (--left == 0) done = true;
        });
      }
    });
  }
  loop.RunUntil(done);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    // Asserted, not just expected, so that the indexing below stays within the vector.
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST(MainQueueTest, SyncWaitsForTheMainThreadAndPassesExceptionsBack) {
  HostLoop loop;
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  int value = 0;
  std::string caught;
  std::thread worker([&] {
    dispatch_sync(Main(), [&] {
      ranOnMain = IsMainThread();
      value = 42;
    });
    // The block has run when sync returns.
    if (value != 42) caught = "returned early";
    try {
      dispatch_sync(Main(), [] { throw std::runtime_error("from the block"); });
    } catch (const std::runtime_error& e) {
      caught += e.what();
    }
    done = true;
  });
  // Has to come before the join: the worker sits in sync() until this thread drains, so joining
  // first would never return.
  loop.RunUntil(done);
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(caught, "from the block");
}

TEST(MainQueueTest, AnExceptionFromABlockLeavesTheRestQueued) {
  std::string ran;
  dispatch_async(Main(), [] { throw std::runtime_error("failed"); });
  dispatch_async(Main(), [&] { ran += "after"; });
  // The throwing block has already left the queue, so the next drain starts with the one after it
  // and returns 1.
  EXPECT_THROW(Main().drain(), std::runtime_error);
  EXPECT_EQ(ran, "");
  EXPECT_EQ(Main().drain(), 1u);
  EXPECT_EQ(ran, "after");
}

TEST(MainQueueTest, IsMainThreadOnlyOnTheFirstThread) {
  EXPECT_TRUE(IsMainThread());
  bool other = true;
  std::thread([&] { other = IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

TEST(MainQueueDeathTest, SyncFromTheMainThreadAndDrainElsewhereAbort) {
  // This style runs the test binary afresh for each death check instead of carrying on in a bare
  // fork, which suits a process that has had threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(dispatch_sync(Main(), [] {}), "from the main thread");
  // The abort ends the whole child process from within the thread, so join() does not return
  // there.
  EXPECT_DEATH(std::thread([] { Main().drain(); }).join(), "off the main thread");
}

TEST(DispatchOnceTest, RunsOnceWhateverTheNumberOfThreads) {
  static dispatch_once_t once;
  std::atomic<int> runs{0};
  std::atomic<int> sawUnfinished{0};
  std::atomic<bool> finished{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&] {
      dispatch_once(&once, [&] {
        ++runs;
        // Gives the other threads a chance to get past dispatch_once before finished is set, which
        // sawUnfinished would then count.
        std::this_thread::yield();
        finished = true;
      });
      if (!finished) ++sawUnfinished;  // every caller returns after the block
    });
  }
  for (std::thread& t : threads) t.join();
  // A call after all the threads have ended finds the predicate used, so runs stays 1.
  dispatch_once(&once, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sawUnfinished, 0);
}

}  // namespace
}  // namespace foundation
