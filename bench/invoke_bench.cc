// What a call through the component costs, against the client library's own
// C call in the same run:
//  - a cheap method (exGetLastErr over GetLastErr) bound late, through
//    GetIDsOfNames' identifier and Invoke as a scripting host calls it, and
//    bound early through IMelvane;
//  - the same late-bound call from eight threads at once, each making as many
//    calls as one thread alone: the wall time over all the threads' calls and
//    the CPU time per call, against one thread's in the same round (goals:
//    at most 1.5 and 3 times), beside C calls that take one lock as the
//    component does;
//  - how long a cheap call from a second thread waits while a first one
//    downloads a 100,000-record range from the stand-in payment server and
//    converts it: the longest wait beside the C download's own time, and
//    how many cheap calls ended while the result was being converted (in the
//    last half of the conversion's own time before the query returned).
// Medians of several rounds; "--cheap", "--threads" or "--beside" runs one
// part alone. With "--instructions" it makes 10,000 calls of each kind in
// functions of their own, for a run under callgrind (inclusive counts of
// CCalls, LateCalls and EarlyCalls). Not a test.
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/synchronization/mutex.h"
#include "bench/support/median.h"
#include "bench/support/process_usage.h"
#include "melvane.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/codepage.h"
#include "platform/com/variant.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/loopback.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/server_fixture.h"
#include "varnel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr int kThreads = 8;
constexpr int kRecords = 100000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// A store and an authority of the run's own, in a fresh directory.
class Setting {
 public:
  Setting() {
    char dir[] = "/tmp/varnel-bench-XXXXXX";
    Check(mkdtemp(dir) != nullptr, "cannot make a directory");
    dir_ = dir;
    setenv("COM_REGISTRY", (dir_ + "/registry").c_str(), 1);
    ca_.WriteCert(dir_ + "/ca.pem");
    setenv("SSL_CERT_FILE", (dir_ + "/ca.pem").c_str(), 1);
    setenv("NO_PROXY", "127.0.0.0/8", 1);
    Check(com::RegisterServer(VARNEL_PATH) == S_OK, "cannot register the component");
  }
  ~Setting() { std::filesystem::remove_all(dir_); }

  const sandbox::TestCa& ca() const { return ca_; }

 private:
  std::string dir_;
  sandbox::TestCa ca_;
};

// An object of the class, by ProgID, and its name table.
class Object {
 public:
  Object() {
    CLSID clsid{};
    Check(CLSIDFromProgID(u"Varnel.Melvane", &clsid) == S_OK, "no class");
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                           reinterpret_cast<void**>(&dispatch_)) == S_OK,
          "cannot create the object");
    Check(dispatch_->QueryInterface(IID_IMelvane, reinterpret_cast<void**>(&early_)) == S_OK,
          "no IMelvane");
  }
  ~Object() {
    early_->Release();
    dispatch_->Release();
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  DISPID Id(const char16_t* name) const {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    Check(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0, &id) == S_OK, "unknown name");
    return id;
  }
  // A late-bound call; args last first, as Invoke takes them.
  HRESULT Invoke(DISPID id, std::vector<com::Variant>& args, VARIANT* result) const {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    return dispatch_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
  }
  IMelvane* early() const { return early_; }

 private:
  IDispatch* dispatch_ = nullptr;
  IMelvane* early_ = nullptr;
};

// The three ways of asking for error text 0, n times each.
__attribute__((noinline)) size_t CCalls(int n) {
  size_t sum = 0;
  for (int i = 0; i < n; ++i) sum += std::strlen(GetLastErr(0));
  return sum;
}

__attribute__((noinline)) size_t LateCalls(const Object& o, DISPID id, int n) {
  std::vector<com::Variant> args;
  args.emplace_back(SHORT{0});
  size_t sum = 0;
  for (int i = 0; i < n; ++i) {
    com::Variant text;
    Check(o.Invoke(id, args, &text) == S_OK && text.vt == VT_BSTR, "late-bound call failed");
    sum += SysStringLen(text.bstrVal);
  }
  return sum;
}

__attribute__((noinline)) size_t EarlyCalls(const Object& o, int n) {
  size_t sum = 0;
  for (int i = 0; i < n; ++i) {
    BSTR text = nullptr;
    Check(o.early()->exGetLastErr(0, &text) == S_OK, "early-bound call failed");
    sum += SysStringLen(text);
    SysFreeString(text);
  }
  return sum;
}

// Nanoseconds per call of f(n).
template <class F>
double NsPerCall(int n, F&& f) {
  const Clock::time_point start = Clock::now();
  f(n);
  return Seconds(Clock::now() - start) * 1e9 / n;
}

void CheapCalls(const Object& o) {
  const DISPID id = o.Id(u"exGetLastErr");
  std::vector<double> c, late, early, lateRatio, earlyRatio;
  for (int round = 0; round < kRounds; ++round) {
    c.push_back(NsPerCall(2000000, [](int n) { CCalls(n); }));
    late.push_back(NsPerCall(200000, [&](int n) { LateCalls(o, id, n); }));
    early.push_back(NsPerCall(200000, [&](int n) { EarlyCalls(o, n); }));
    lateRatio.push_back(late.back() / c.back());
    earlyRatio.push_back(early.back() / c.back());
  }
  std::printf("cheap call (exGetLastErr), median of %d rounds:\n", kRounds);
  std::printf("  C call       %8.1f ns\n", bench::Median(c));
  std::printf("  late-bound   %8.1f ns   %5.1f x the C call\n", bench::Median(late),
              bench::Median(lateRatio));
  std::printf("  early-bound  %8.1f ns   %5.1f x the C call\n", bench::Median(early),
              bench::Median(earlyRatio));
}

// What calls from threads at once cost, per call of all the threads: the
// wall time they took together, and the CPU time the process spent.
struct PerCall {
  double wall;
  double cpu;
};

template <class Work>
PerCall ThreadedCost(int threads, int perThread, Work&& work) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      work(100);  // the thread's own converters in place first
      ++ready;
      while (!go) std::this_thread::yield();
      work(perThread);
    });
  }
  while (ready < threads) std::this_thread::yield();
  const double cpu = bench::CpuSeconds();
  const Clock::time_point start = Clock::now();
  go = true;
  for (std::thread& t : pool) t.join();
  const double calls = static_cast<double>(threads) * perThread;
  return {Seconds(Clock::now() - start) * 1e9 / calls, (bench::CpuSeconds() - cpu) * 1e9 / calls};
}

// The floor that one lock around the library sets: C calls that take a lock
// and copy the text under it, as the component does; with the component's
// kind of lock and, for comparison, the C library's adaptive mutex.
ABSL_CONST_INIT absl::Mutex g_lock(absl::kConstInit);
pthread_mutex_t g_adaptive = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;

__attribute__((noinline)) size_t LockedCCalls(int n) {
  size_t sum = 0;
  for (int i = 0; i < n; ++i) {
    g_lock.Lock();
    const std::string text = GetLastErr(0);
    g_lock.Unlock();
    sum += text.size();
  }
  return sum;
}

__attribute__((noinline)) size_t AdaptiveLockedCCalls(int n) {
  size_t sum = 0;
  for (int i = 0; i < n; ++i) {
    pthread_mutex_lock(&g_adaptive);
    const std::string text = GetLastErr(0);
    pthread_mutex_unlock(&g_adaptive);
    sum += text.size();
  }
  return sum;
}

// Work of a thread's own, touching nothing shared: steps of about a cycle.
__attribute__((noinline)) void OwnWork(int steps) {
  for (int i = 0; i < steps; ++i) asm volatile("");
}

// The same C calls, each after as much work of the thread's own as the
// component adds to a call outside the lock, so that a thread comes back to
// the lock as seldom as a late-bound caller does.
__attribute__((noinline)) size_t SpacedLockedCCalls(int n, int steps) {
  size_t sum = 0;
  for (int i = 0; i < n; ++i) {
    OwnWork(steps);
    g_lock.Lock();
    const std::string text = GetLastErr(0);
    g_lock.Unlock();
    sum += text.size();
  }
  return sum;
}

// The medians of PrintThreaded: one thread's wall time per call, and what
// kThreads threads' wall and CPU time per call are of one thread's.
struct Threaded {
  double oneWall;
  double wallRatio;
  double cpuRatio;
};

// One thread's calls and kThreads threads' calls, in turns, each the same
// number per thread; the ratio is of each round's own figures.
template <class Work>
Threaded PrintThreaded(const char* what, int perThread, Work&& work) {
  std::vector<double> one, many, ratio, oneCpu, manyCpu, cpuRatio;
  for (int round = 0; round < kRounds; ++round) {
    const PerCall single = ThreadedCost(1, perThread, work);
    const PerCall multi = ThreadedCost(kThreads, perThread, work);
    one.push_back(single.wall);
    many.push_back(multi.wall);
    ratio.push_back(multi.wall / single.wall);
    oneCpu.push_back(single.cpu);
    manyCpu.push_back(multi.cpu);
    cpuRatio.push_back(multi.cpu / single.cpu);
  }
  std::printf("%s, median of %d rounds:\n", what, kRounds);
  std::printf("               wall time / all calls       CPU time / all calls\n");
  std::printf("  1 thread     %8.1f ns                 %8.1f ns\n", bench::Median(one),
              bench::Median(oneCpu));
  std::printf("  %d threads    %8.1f ns  %5.2f x       %8.1f ns  %5.2f x one thread's\n", kThreads,
              bench::Median(many), bench::Median(ratio), bench::Median(manyCpu),
              bench::Median(cpuRatio));
  return {bench::Median(one), bench::Median(ratio), bench::Median(cpuRatio)};
}

// Goals for the late-bound calls from kThreads threads, against one thread's.
constexpr double kWallGoal = 1.5;
constexpr double kCpuGoal = 3.0;

void ThreadedCalls(const Object& o) {
  const DISPID id = o.Id(u"exGetLastErr");
  const Threaded lateCalls =
      PrintThreaded("late-bound cheap calls (exGetLastErr) from threads at once", 200000,
                    [&](int n) { LateCalls(o, id, n); });
  std::printf("  goals: wall %.2f x <= %.1f x (%s), CPU %.2f x <= %.1f x (%s)\n",
              lateCalls.wallRatio, kWallGoal, lateCalls.wallRatio <= kWallGoal ? "met" : "missed",
              lateCalls.cpuRatio, kCpuGoal, lateCalls.cpuRatio <= kCpuGoal ? "met" : "missed");
  const double late = lateCalls.oneWall;
  const double locked = PrintThreaded("C calls under one lock of the component's kind (the floor)",
                                      1000000, [](int n) { LockedCCalls(n); })
                            .oneWall;
  // As much own work as makes one thread's spaced call as long as a late-bound one.
  int steps = static_cast<int>(late - locked);
  for (int i = 0; i < 5; ++i) {
    const double spaced = NsPerCall(200000, [steps](int n) { SpacedLockedCCalls(n, steps); });
    steps = static_cast<int>(steps * std::max(0.0, late - locked) / std::max(1.0, spaced - locked));
  }
  const char* what =
      "the same C calls, each after work of the thread's own that makes one thread's call as "
      "long as a late-bound one";
  PrintThreaded(what, 200000, [steps](int n) { SpacedLockedCCalls(n, steps); });
  PrintThreaded("C calls under one adaptive mutex of the C library", 1000000,
                [](int n) { AdaptiveLockedCCalls(n); });
}

sandbox::SettledOrder Order(int i) {
  static const char* const kCards[] = {"02", "03", "04"};
  char bill[16], serial[24];
  std::snprintf(bill, sizeof(bill), "%010d", i);
  std::snprintf(serial, sizeof(serial), "9224%012d", i);
  return {sandbox::kMerchant.coNo,
          "20261103",
          "20261104",
          std::to_string(1 + i % 5000) + ".50",
          bill,
          std::to_string(i % 4),
          kCards[i % 3],
          "0.25",
          "20261103",
          "101010",
          "\xb2\xe2\xca\xd4",  // 测试
          serial};
}

// A cheap call's wait while another thread runs a 100,000-record query.
void WaitBesideLongQuery(const Object& o, const sandbox::TestCa& ca) {
  const std::string host = sandbox::FreeLoopbackHost({443});
  const sandbox::Credentials creds = ca.Issue(host);
  sandbox::PaymentServer server(creds.cert.get(), creds.key.get());
  server.AddMerchant(sandbox::kMerchant);
  for (int i = 0; i < kRecords; ++i) server.AddSettled(Order(i));
  server.Start(host, 443);

  const std::u16string host16(host.begin(), host.end());
  std::vector<com::Variant> options;
  options.emplace_back(u"");
  options.emplace_back(host16);
  com::Variant status;
  Check(o.Invoke(o.Id(u"exSetOptions"), options, &status) == S_OK && status.iVal == 0, "options");
  std::vector<com::Variant> logon;
  for (const std::string& s :
       {sandbox::kMerchant.pwd, sandbox::kMerchant.coNo, sandbox::kMerchant.branchId}) {
    logon.emplace_back(std::u16string(s.begin(), s.end()));
  }
  Check(o.Invoke(o.Id(u"exLoginC"), logon, &status) == S_OK && status.iVal == 0, "logon");

  const DISPID query = o.Id(u"exQuerySettledOrder");
  const DISPID cheap = o.Id(u"exGetLastErr");
  std::vector<double> c, late, wait, conversion, during;
  for (int round = 0; round < 5; ++round) {
    Clock::time_point start = Clock::now();
    char* out = nullptr;
    Check(QuerySettledOrder("20261101", "20261130", &out) == 0, "C query failed");
    c.push_back(Seconds(Clock::now() - start));
    const std::string bytes = out;
    FreeBuffer(out);
    // What turning the result into the caller's string costs on its own.
    start = Clock::now();
    const com::Bstr converted(com::FromAnsi(bytes));
    conversion.push_back(Seconds(Clock::now() - start));

    std::atomic<bool> done{false};
    double longest = 0;
    std::vector<Clock::time_point> ends;
    ends.reserve(1 << 24);
    std::thread other([&] {
      std::vector<com::Variant> args;
      args.emplace_back(SHORT{0});
      while (!done) {
        const Clock::time_point callStart = Clock::now();
        com::Variant text;
        Check(o.Invoke(cheap, args, &text) == S_OK, "cheap call failed");
        const Clock::time_point callEnd = Clock::now();
        longest = std::max(longest, Seconds(callEnd - callStart));
        if (ends.size() < ends.capacity()) ends.push_back(callEnd);
      }
    });
    VARIANT records;
    VariantInit(&records);
    std::vector<com::Variant> args;
    args.push_back(com::Variant::Ref(&records));
    args.emplace_back(u"20261130");
    args.emplace_back(u"20261101");
    start = Clock::now();
    Check(o.Invoke(query, args, &status) == S_OK && status.iVal == 0, "query failed");
    const Clock::time_point end = Clock::now();
    late.push_back(Seconds(end - start));
    done = true;
    other.join();
    wait.push_back(longest);
    // Cheap calls that ended in the last half of the conversion's time before the query returned.
    const auto from = end - std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(conversion.back() / 2));
    during.push_back(static_cast<double>(
        std::count_if(ends.begin(), ends.end(), [&](Clock::time_point t) { return t >= from; })));
    Check(records.vt == VT_BSTR && SysStringLen(records.bstrVal) == SysStringLen(converted.get()),
          "not the C query's records");
    VariantClear(&records);
  }
  std::vector<com::Variant> none;
  o.Invoke(o.Id(u"exLogout"), none, &status);
  server.Stop();
  std::printf("a cheap call beside a %d-record query, median of 5 rounds:\n", kRecords);
  std::printf("  C query                      %7.3f s\n", bench::Median(c));
  std::printf("  the result's conversion      %7.3f s\n", bench::Median(conversion));
  std::printf("  late-bound query             %7.3f s\n", bench::Median(late));
  std::printf("  longest cheap call meanwhile %7.3f s   (C query + %.3f s)\n", bench::Median(wait),
              bench::Median(wait) - bench::Median(c));
  std::printf("  cheap calls ended in the last half-conversion before the query returned: %.0f\n",
              bench::Median(during));
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "varnel_invoke_bench",
      "Usage: varnel_invoke_bench [--cheap | --threads | --beside | --instructions]\n"
      "Times calls through the automation component beside the C calls they wrap, and\n"
      "prints the figures; all three parts without an option (the third as root, for\n"
      "port 443).\n"
      "  --cheap         only a cheap method bound late and early\n"
      "  --threads       only the same from eight threads at once\n"
      "  --beside        only a cheap call's wait beside a long query\n"
      "  --instructions  10,000 calls of each kind, for a run under callgrind\n"
      "  --help          this text\n");
  std::optional<std::string> cheap, threads, beside, instructions;
  if (const auto end = commandLine.Read(argc, argv,
                                        {{"cheap", &cheap, false},
                                         {"threads", &threads, false},
                                         {"beside", &beside, false},
                                         {"instructions", &instructions, false}})) {
    return *end;
  }
  const int parts =
      cheap.has_value() + threads.has_value() + beside.has_value() + instructions.has_value();
  if (parts > 1) return commandLine.Wrong("one of its options at a time, not more");
  const bool all = parts == 0;
  try {
    const Setting setting;
    {
      const Object o;
      if (instructions) {
        const DISPID id = o.Id(u"exGetLastErr");
        LateCalls(o, id, 100);  // converters and type information in place first
        EarlyCalls(o, 100);
        std::printf("%zu %zu %zu\n", CCalls(10000), LateCalls(o, id, 10000), EarlyCalls(o, 10000));
      } else {
        if (all || cheap) CheapCalls(o);
        if (all || threads) ThreadedCalls(o);
        if (all || beside) WaitBesideLongQuery(o, setting.ca());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
