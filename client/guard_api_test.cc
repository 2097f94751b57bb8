// What no caller can make the library do through its exports: send anywhere
// when no server was given, crash on a null pointer, end the process with an
// exception when memory runs out, or hand out a merchant code that lost its
// texts.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/connection_catcher.h"
#include "sandbox/testing/huge_text.h"
#include "client/testing/logged_on_fixture.h"

namespace melvane {
namespace {

using melvane_testing::LoggedOnTest;

char kUntouchedMark;
char* const kUntouched = &kUntouchedMark;

using GuardTest = LoggedOnTest;

TEST_F(GuardTest, EmptyHostSendsNothing) {
  ASSERT_EQ(Logout(), 0);
  server_->ClearRequests();
  // Named as the proxy, the catcher would see any request that went out.
  sandbox::ConnectionCatcher catcher;
  ASSERT_EQ(SetOptions("", nullptr, catcher.Address().c_str()), 0);
  EXPECT_EQ(LoginC(sandbox::kMerchant.branchId.c_str(), sandbox::kMerchant.coNo.c_str(),
                   sandbox::kMerchant.pwd.c_str()),
            1);
  EXPECT_STREQ(GetLastErr(1), "Communication failed: URL rejected: Bad hostname");
  EXPECT_EQ(catcher.Connections(), 0);
  EXPECT_TRUE(server_->Requests().empty());
}

// An export that takes texts and an out-pointer, called with the texts given.
struct OutExport {
  const char* name;
  int texts;
  std::function<int(const char* const* texts, char** out)> call;
  bool wholeRange;  // sets *out to null on any failure
};

std::vector<OutExport> OutExports() {
  using T = const char* const*;
  return {
      {"QuerySettledOrder", 2, [](T t, char** o) { return QuerySettledOrder(t[0], t[1], o); },
       true},
      {"QuerySettledOrderSQ", 2, [](T t, char** o) { return QuerySettledOrderSQ(t[0], t[1], o); },
       true},
      {"QuerySettledOrderBySettleDate", 2,
       [](T t, char** o) { return QuerySettledOrderBySettleDate(t[0], t[1], o); }, true},
      {"QuerySettledOrderBySettleDateSQ", 2,
       [](T t, char** o) { return QuerySettledOrderBySettleDateSQ(t[0], t[1], o); }, true},
      {"QueryTransact", 1, [](T t, char** o) { return QueryTransact(t[0], o); }, true},
      {"QueryTransactSQ", 1, [](T t, char** o) { return QueryTransactSQ(t[0], o); }, true},
      {"QueryUnsettledOrder", 0, [](T, char** o) { return QueryUnsettledOrder(o); }, true},
      {"QueryRefund", 2, [](T t, char** o) { return QueryRefund(t[0], t[1], o); }, true},
      {"QuerySingleOrder", 2, [](T t, char** o) { return QuerySingleOrder(t[0], t[1], o); }, false},
      {"QuerySingleOrderSpecial", 2,
       [](T t, char** o) { return QuerySingleOrderSpecial(t[0], t[1], o); }, false},
      {"QuerySettledOrderByPage", 2,
       [](T t, char** o) { return QuerySettledOrderByPage(t[0], t[1], 10, o); }, false},
      {"QuerySettledOrderByPageSQ", 2,
       [](T t, char** o) { return QuerySettledOrderByPageSQ(t[0], t[1], 10, o); }, false},
      {"QuerySettledOrderBySettleDateByPage", 2,
       [](T t, char** o) { return QuerySettledOrderBySettleDateByPage(t[0], t[1], 10, o); }, false},
      {"QuerySettledOrderBySettleDateByPageSQ", 2,
       [](T t, char** o) { return QuerySettledOrderBySettleDateByPageSQ(t[0], t[1], 10, o); },
       false},
      {"QueryTransactByPage", 1, [](T t, char** o) { return QueryTransactByPage(t[0], 10, o); },
       false},
      {"QueryTransactByPageSQ", 1, [](T t, char** o) { return QueryTransactByPageSQ(t[0], 10, o); },
       false},
      {"QueryUnsettledOrderByPage", 0, [](T, char** o) { return QueryUnsettledOrderByPage(10, o); },
       false},
      {"QueryRefundByPage", 2, [](T t, char** o) { return QueryRefundByPage(t[0], t[1], 10, o); },
       false},
  };
}

TEST_F(GuardTest, NullTextOrOutPointerOfAQueryGives6AndSendsNothing) {
  for (const OutExport& e : OutExports()) {
    SCOPED_TRACE(e.name);
    // Before the first page, and also after the last one: neither matters.
    for (const bool pages : {true, false}) {
      if (pages) PageReset();
      for (int null = 0; null < e.texts; ++null) {
        const char* texts[] = {"20261201", "20261231"};
        texts[null] = nullptr;
        char* out = kUntouched;
        EXPECT_EQ(e.call(texts, &out), 6) << "text " << null;
        EXPECT_EQ(out, e.wholeRange ? nullptr : kUntouched);
        EXPECT_STREQ(GetLastErr(6), "Inputed parameters are not correct");
      }
      const char* texts[] = {"20261201", "20261231"};
      EXPECT_EQ(e.call(texts, nullptr), 6);
    }
  }
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(GuardTest, NullTextOfAnOrderOperationGives6AndSendsNothing) {
  for (int null = 0; null < 5; ++null) {
    const char* t[] = {"20261203", "B000001", "1.00", "desc", "key"};
    t[null] = nullptr;
    EXPECT_EQ(RefundOrder(t[0], t[1], t[2], t[3], t[4]), 6) << "text " << null;
  }
  for (int null = 0; null < 3; ++null) {
    const char* t[] = {sandbox::kMerchant.coNo.c_str(), "B000001", "T000001"};
    t[null] = nullptr;
    EXPECT_EQ(SettleOrder(t[0], t[1], t[2]), 6) << "text " << null;
    EXPECT_EQ(CancelOrder(t[0], t[1], t[2]), 6) << "text " << null;
    EXPECT_EQ(SettlePartOrder(t[0], t[1], t[2], "1.00"), 6) << "text " << null;
  }
  EXPECT_TRUE(server_->Requests().empty());
}

TEST(GuardMerchantCodeTest, NullTextGivesNoCode) {
  for (int null = 0; null < 13; ++null) {
    const char* t[13] = {"k", "20261201",          "0755", "000123", "000042", "12.00",
                         "p", "http://127.0.0.1/", "",     "",       "",       "",
                         ""};
    t[null] = nullptr;
    char out[512] = "untouched";
    EXPECT_EQ(GenMerchantCode(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                              t[11], t[12], nullptr),
              nullptr)
        << "text " << null;
    EXPECT_EQ(GenMerchantCode(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                              t[11], t[12], out),
              nullptr)
        << "text " << null;
    EXPECT_STREQ(out, "untouched");
  }
#if defined(__i386__)
  for (int null = 0; null < 9; ++null) {
    const char* t[9] = {"k", "20261201",          "0755",     "000123", "000042", "12.00",
                        "p", "http://127.0.0.1/", "|abc|0123"};
    t[null] = nullptr;
    EXPECT_EQ(checkMerchantCode(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]), 0)
        << "text " << null;
  }
#endif
}

// Over about a gigabyte of plain text a code would lose its encrypted part;
// none is made. The texts take a few megabytes of memory however long.
TEST(GuardMerchantCodeTest, PlainTextOverAGigabyteGivesNoCode) {
  const sandbox::HugeText gigabyte(129);  // 1 GiB and 8 MiB, less one byte
  EXPECT_EQ(GenMerchantCode("k", "20261201", "0755", "000123", "000042", "12.00", "p", "u",
                            gigabyte.c_str(), "", "", "", "", nullptr),
            nullptr);
  // Five texts of 900 MB: counted in 32 bits their sum would wrap to far less.
  const sandbox::HugeText part(108);
  const char* p = part.c_str();
  EXPECT_EQ(GenMerchantCode("k", "20261201", "0755", "000123", "000042", "12.00", "p", "u", p, p, p,
                            p, p, nullptr),
            nullptr);
  // Ordinary codes still come.
  char* code = GenMerchantCode("k", "20261201", "0755", "000123", "000042", "12.00", "p", "u",
                               "payer", "", "", "", "", nullptr);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(std::strlen(code), 4 * ((103 + 5 + 2) / 3) + 42);
  FreeBuffer(code);
}

#if defined(__i386__)
TEST(GuardMerchantCodeTest, CodeOfAGigabyteIsRejectedWithoutCopying) {
  const sandbox::HugeText gigabyte(129);
  EXPECT_EQ(checkMerchantCode("k", "20261201", "0755", "000123", "000042", "12.00", "p", "u",
                              gigabyte.c_str()),
            0);
}
#endif

// The bytes the process's address space takes now.
size_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// Runs call in a child process whose address space may grow by at most
// limit bytes; its exit code, or -1 when it ended otherwise (an abort).
int InChildWithMemoryLimit(size_t limit, const std::function<int()>& call) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit bound = {AddressSpace() + limit, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(98);
    _exit(call());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Records of some 500 bytes: pages of some 50 kB, a result of some 10 MB,
// which cannot be held in 4 MB more.
TEST_F(GuardTest, OutOfMemoryInTheWholeRangeJoinFailsWithoutAbort) {
  for (int i = 0; i < 20000; ++i) {
    char bill[16];
    std::snprintf(bill, sizeof(bill), "B%09d", i);
    server_->AddSettled({sandbox::kMerchant.coNo, "20261203", "20261204", "10.00", bill, "0", "02",
                         "0.06", "20261203", "120000", std::string(440, 'p'), "9224010000000001"});
  }
  const int status = InChildWithMemoryLimit(4 << 20, [] {
    char* out = kUntouched;
    const int result = QuerySettledOrderBySettleDate("20261201", "20261231", &out);
    return out == nullptr ? result : 99;
  });
  EXPECT_EQ(status, 8);
  // Without the limit the same query succeeds.
  char* out = nullptr;
  ASSERT_EQ(QuerySettledOrderBySettleDate("20261201", "20261231", &out), 0) << GetLastErr(8);
  EXPECT_GT(std::strlen(out), 9000000u);
  FreeBuffer(out);
}

}  // namespace
}  // namespace melvane
