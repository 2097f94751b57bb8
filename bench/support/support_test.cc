/*
 * Checks the median on small lists and both process helpers with real forks. The tests look at
 * what crosses the process boundary: figures through the pipe, error text through the inherited
 * standard error, and the server's port, which is bound while the object lives and free after it.
 */
#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/median.h"
#include "bench/support/payment_server_process.h"
#include "gtest/gtest.h"
#include "sandbox/testing/loopback.h"
#include "sandbox/testing/pki.h"

namespace bench {
namespace {

TEST(MedianTest, MiddleOfAnOddCountMeanOfTheTwoMiddlesOfAnEvenOne) {
  const struct {
    std::vector<double> values;
    double median;
  } kCases[] = {
      {{5}, 5}, {{3, 1, 2}, 2}, {{9, 1, 7, 3, 5}, 5}, {{2, 1}, 1.5}, {{4, 1, 3, 2}, 2.5},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Median(c.values), c.median) << ::testing::PrintToString(c.values);
}

struct Figures {
  pid_t pid;
  double seconds;
  long bytes;
};

TEST(ChildProcessTest, HandsBackWhatTheChildReturned) {
  long touched = 0;
  const std::optional<Figures> f = InChildProcess("child", [&] {
    // Set in the child's copy of memory, so the parent still sees 0 though the lambda captures by
    // reference.
    touched = 1;
    // 1L << 40 does not fit in 32 bits, so a value cut short on its way back would show.
    return Figures{getpid(), 1.5, 1L << 40};
  });
  ASSERT_TRUE(f.has_value());
  EXPECT_NE(f->pid, getpid());
  EXPECT_EQ(f->seconds, 1.5);
  EXPECT_EQ(f->bytes, 1L << 40);
  EXPECT_EQ(touched, 0) << "the measure ran in this process";
}

TEST(ChildProcessTest, ChildThatFailsHandsBackNothing) {
  // Each case ends the child before the figures are written. Exit status 0 alone does not count as
  // success: the parent's read finds end of file instead of a whole Figures, and the result is
  // empty.
  const struct {
    const char* what;
    void (*fail)();
    const char* error;  // what the child writes to standard error
  } kCases[] = {
      {"throws", [] { throw std::runtime_error("no logon"); }, "client: no logon\n"},
      {"exits with a failure", [] { _exit(3); }, ""},
      {"exits with success before returning", [] { _exit(0); }, ""},
      {"is killed", [] { raise(SIGKILL); }, ""},
  };
  for (const auto& c : kCases) {
    ::testing::internal::CaptureStderr();
    const std::optional<Figures> f = InChildProcess("client", [&] {
      c.fail();
      return Figures{getpid(), 1, 1};
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.what;
    EXPECT_FALSE(f.has_value()) << c.what;
  }
}

TEST(PaymentServerProcessTest, ListensUntilItEnds) {
  const sandbox::TestCa ca;
  int port = 0;
  {
    // The inner scope ends the server before the last check: the destructor returns only after the
    // child has been reaped.
    const PaymentServerProcess server(ca, [](sandbox::PaymentServer&) {});
    port = server.port();
    ASSERT_GT(port, 0);
    EXPECT_FALSE(sandbox::CanBind("127.0.0.1", port));
  }
  EXPECT_TRUE(sandbox::CanBind("127.0.0.1", port));
}

TEST(PaymentServerProcessTest, ServerThatCannotStartThrows) {
  const sandbox::TestCa ca;
  ::testing::internal::CaptureStderr();
  // The load callback throws in the child, before the server starts. The child prints the message
  // and exits without sending a port, and the constructor turns the empty read into its own
  // exception.
  EXPECT_THROW(PaymentServerProcess(
                   ca, [](sandbox::PaymentServer&) { throw std::runtime_error("no records"); }),
               std::runtime_error);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "server: no records\n");
}

}  // namespace
}  // namespace bench
