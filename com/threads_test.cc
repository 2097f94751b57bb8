// Eight threads calling at once, each through an object of its own and all
// through one shared object: the library lock keeps their calls apart, the
// reference counts stay right, and every result is the one a single thread
// gets. A thread that hands over its result holds no other thread up, and a
// thread that waited for another's call may end after the runtime let the
// component go.
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"

namespace varnel_test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 8;
// How long the component waits unused before the runtime lets it go.
constexpr DWORD kUnloadDelayMs = 100;

std::u16string Number(int value) { return Wide(std::to_string(value)); }

// One round of calls, each complete in itself, and what each gave.
std::vector<std::u16string> Round(IDispatch* object) {
  Script s(object);
  std::vector<std::u16string> results;
  auto query = [&](std::u16string_view name, std::vector<com::Variant> args) {
    com::Variant out;
    args.push_back(Ref(out));
    results.push_back(Number(s.Status(name, std::move(args))));
    results.push_back(Text(out));
  };
  query(u"exQuerySettledOrder", Args(Str(u"20250601"), Str(u"20250630")));
  query(u"exQueryUnsettledOrder", {});
  query(u"exQuerySingleOrder", Args(Str(u"20250612"), Str(u"0612000001")));
  query(u"exQueryRefund", Args(Str(u"20250601"), Str(u"20250630")));
  results.push_back(Text(s.Call(u"exGetLastErr", Args(Short(0))).result));
  results.push_back(Text(s.Call(u"exGetLastErr", Args(Short(-1))).result));
  results.push_back(Number(s.Status(u"exHasNextPage")));
  return results;
}

sandbox::SettledOrder Settled(int i) {
  char billNo[16];
  std::snprintf(billNo, sizeof(billNo), "0612%06d", i);
  return varnel_test::Settled(billNo, "\xb2\xe2\xca\xd4");  // 测试
}

class ThreadsTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    for (int i = 1; i <= 30; ++i) server_->AddSettled(Settled(i));
    server_->AddUnsettled({sandbox::kMerchant.coNo, "20250614", "260.00", "0614000001", "TS01"});
    LogOn();
  }
};

TEST_F(ThreadsTest, CallsAtOnceGiveTheSingleThreadedResults) {
  const std::vector<std::u16string> expected = Round(object_.get());
  ASSERT_EQ(expected[0], u"0");
  ASSERT_NE(expected[1].find(u"0612000001\n"), std::u16string::npos);

  std::mutex mutex;
  std::condition_variable startCv;
  bool start = false;
  std::atomic<int> mismatches{0};
  std::atomic<int> failedCreations{0};
  IDispatch* shared = object_.get();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        startCv.wait(lock, [&] { return start; });
      }
      Ptr<IDispatch> own = CreateObject();
      if (!own) {
        ++failedCreations;
        return;
      }
      for (int round = 0; round < kRounds; ++round) {
        if (Round(own.get()) != expected) ++mismatches;
        // References to the shared object taken and given back from every thread.
        for (int i = 0; i < 200; ++i) {
          Ptr<IMelvane> ref;
          if (shared->QueryInterface(IID_IMelvane, ref.Out()) != S_OK) ++mismatches;
        }
        if (Round(shared) != expected) ++mismatches;
      }
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    start = true;
  }
  startCv.notify_all();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failedCreations.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
  // The shared object is still whole.
  EXPECT_EQ(Round(shared), expected);
}

// A variable of the caller's that the component's first touch stops at: the
// page holding it is closed, and the fault handler, on the touching thread,
// lets the test run while that thread stands there, until the test says it
// may go on (or a long bound passes), then opens the page again.
class Tripwire {
 public:
  Tripwire() {
    page_ = static_cast<char*>(
        mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(page_, MAP_FAILED);
    sem_init(&reached_, 0, 0);
    sem_init(&release_, 0, 0);
    VariantInit(variable());
    active_ = this;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous_);
    mprotect(page_, PageSize(), PROT_NONE);
  }
  ~Tripwire() {
    sigaction(SIGSEGV, &previous_, nullptr);
    active_ = nullptr;
    mprotect(page_, PageSize(), PROT_READ | PROT_WRITE);
    VariantClear(variable());
    munmap(page_, PageSize());
    sem_destroy(&reached_);
    sem_destroy(&release_);
  }
  Tripwire(const Tripwire&) = delete;
  Tripwire& operator=(const Tripwire&) = delete;

  VARIANT* variable() { return reinterpret_cast<VARIANT*>(page_); }
  // Waits until a thread stands at the variable.
  void WaitReached() {
    while (sem_wait(&reached_) != 0) {
    }
  }
  // Lets it go on.
  void Release() { sem_post(&release_); }
  // Whether it was let go before the bound passed.
  bool released() const { return released_; }

 private:
  static size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

  static void OnFault(int, siginfo_t* info, void*) {
    Tripwire* t = active_;
    char* address = static_cast<char*>(info->si_addr);
    if (t == nullptr || address < t->page_ || address >= t->page_ + PageSize()) {
      // Not ours: the fault comes again and goes where it went before.
      if (t != nullptr) {
        sigaction(SIGSEGV, &t->previous_, nullptr);
      } else {
        signal(SIGSEGV, SIG_DFL);
      }
      return;
    }
    sem_post(&t->reached_);
    timespec bound{};
    clock_gettime(CLOCK_REALTIME, &bound);
    bound.tv_sec += 20;
    int waited;
    while ((waited = sem_timedwait(&t->release_, &bound)) != 0 && errno == EINTR) {
    }
    t->released_ = waited == 0;
    mprotect(t->page_, PageSize(), PROT_READ | PROT_WRITE);
  }

  static inline Tripwire* active_ = nullptr;
  char* page_;
  sem_t reached_;
  sem_t release_;
  volatile bool released_ = false;
  struct sigaction previous_;
};

TEST_F(ThreadsTest, CheapCallGoesOnWhileAnotherThreadHandsOverItsResult) {
  // The query's thread is stopped where it stores its records in the caller's
  // variable; the library's lock must be free by then, so that a call from
  // another thread completes before the query's thread goes on.
  Tripwire tripwire;
  std::thread query([&] {
    Script s(object_.get());
    EXPECT_EQ(s.Status(u"exQuerySettledOrder",
                       Args(Str(u"20250601"), Str(u"20250630"), Ref(*tripwire.variable()))),
              0);
  });
  tripwire.WaitReached();
  const Outcome cheap = Script(object_.get()).Call(u"exGetLastErr", Args(Short(0)));
  tripwire.Release();
  query.join();
  EXPECT_TRUE(tripwire.released()) << "the cheap call waited for the query";
  EXPECT_EQ(cheap.hr, S_OK);
  EXPECT_EQ(Text(cheap.result), u"Success");
  ASSERT_EQ(tripwire.variable()->vt, VT_BSTR);
  EXPECT_NE(Text(*tripwire.variable()).find(u"0612000030\n"), std::u16string::npos);
}

TEST_F(ThreadsTest, ThreadThatWaitedForTheLibraryEndsAfterTheComponentIsLetGo) {
  // A query is held at the stand-in while a second thread's call waits for
  // the library; that thread ends only once the runtime has let the
  // component go.
  sandbox::ScriptedAnswer slow;
  slow.body = "Y\n";
  slow.delay = std::chrono::seconds(1);
  server_->Script("DirectQuerySingleOrder", slow);
  std::thread query([&] {
    VARIANT out;
    VariantInit(&out);
    Script(object_.get())
        .Call(u"exQuerySingleOrder", Args(Str(u"20250612"), Str(u"0612000001"), Ref(out)));
    VariantClear(&out);
  });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server_->Requests("DirectQuerySingleOrder").empty() &&
         std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(server_->Requests("DirectQuerySingleOrder").empty());

  std::mutex mutex;
  std::condition_variable changed;
  bool called = false;
  bool mayEnd = false;
  std::thread waiter([&] {
    const Outcome cheap = Script(object_.get()).Call(u"exGetLastErr", Args(Short(0)));
    EXPECT_EQ(cheap.hr, S_OK);
    std::unique_lock<std::mutex> lock(mutex);
    called = true;
    changed.notify_all();
    changed.wait(lock, [&] { return mayEnd; });
  });
  query.join();
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return called; });
  }
  EXPECT_EQ(Script(object_.get()).Status(u"exLogout"), 0);
  object_.Reset();
  FreeUnusedTwice(kUnloadDelayMs);
  EXPECT_FALSE(RuntimeHoldsComponent());
  {
    const std::lock_guard<std::mutex> lock(mutex);
    mayEnd = true;
  }
  changed.notify_all();
  waiter.join();
}

}  // namespace
}  // namespace varnel_test
