// Page-by-page queries through the exports, against the stand-in server.
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "client/testing/logged_on_fixture.h"
#include "gtest/gtest.h"
#include "melvane.h"
#include "texts.h"

namespace melvane {
namespace {

using melvane_testing::LoggedOnTest;
using melvane_testing::Take;

// A pointer no result buffer has: shows that *out was left alone.
char kUntouchedMark;
char* const kUntouched = &kUntouchedMark;

// One row for each page export. The lambdas fix the dates and give the exports a common shape, so
// a test can loop over them and vary just the page size.
struct PageExport {
  const char* name;
  int (*call)(int count, char** out);
  const char* command;
  std::string ownParams;  // what the command sends between the session and Count
  // The export's return value when the query itself fails, and the code to ask GetLastErr for. A
  // missing logon gives 3 instead.
  int failCode;
  const char* failText;
};

// Also the start of kTooShort and kInvalid below, which the answer cases expect in full.
const char kSettledFails[] = "Can't get settled orders";

// The type sent combines two choices: 0 is by trade date and 1 by settlement date, and the SQ
// variants add 2, giving 2 and 3. QueryTransactByPage takes a single date and sends it as both
// ends of the range with type 1, or 3 for SQ.
const std::vector<PageExport>& PageExports() {
  static const std::vector<PageExport> exports = {
      {"QuerySettledOrderByPage",
       [](int n, char** out) { return QuerySettledOrderByPage("20261201", "20261231", n, out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=0&Version=1", 8,
       kSettledFails},
      {"QuerySettledOrderByPageSQ",
       [](int n, char** out) { return QuerySettledOrderByPageSQ("20261201", "20261231", n, out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=2&Version=1", 8,
       kSettledFails},
      {"QuerySettledOrderBySettleDateByPage",
       [](int n, char** out) {
         return QuerySettledOrderBySettleDateByPage("20261201", "20261231", n, out);
       },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=1&Version=1", 8,
       kSettledFails},
      {"QuerySettledOrderBySettleDateByPageSQ",
       [](int n, char** out) {
         return QuerySettledOrderBySettleDateByPageSQ("20261201", "20261231", n, out);
       },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=3&Version=1", 8,
       kSettledFails},
      {"QueryTransactByPage",
       [](int n, char** out) { return QueryTransactByPage("20261215", n, out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261215&EndDate=20261215&type=1&Version=1", 8,
       kSettledFails},
      {"QueryTransactByPageSQ",
       [](int n, char** out) { return QueryTransactByPageSQ("20261215", n, out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261215&EndDate=20261215&type=3&Version=1", 8,
       kSettledFails},
      // No parameters of its own: an empty field, so two "&" in a row.
      {"QueryUnsettledOrderByPage",
       [](int n, char** out) { return QueryUnsettledOrderByPage(n, out); },
       "DirectQueryUnsettledOrderByPage", "", 11, "Can't get unsettled orders"},
      {"QueryRefundByPage",
       [](int n, char** out) { return QueryRefundByPage("20261201", "20261231", n, out); },
       "DirectQueryRefundByDate", "BeginDate=20261201&EndDate=20261231&Version=1", 15,
       "Can't get refund data"},
  };
  return exports;
}

// The refund page is the exception in paging: it asks the server even when no further page is
// expected, so the test of pages after the last one has to leave it out.
bool IsRefund(const PageExport& e) { return std::string(e.name) == "QueryRefundByPage"; }

using PageTest = LoggedOnTest;

TEST_F(PageTest, RequestBodiesByteForByte) {
  for (const PageExport& e : PageExports()) {
    SCOPED_TRACE(e.name);
    server_->ClearRequests();
    // Needed in each round: the empty answer of the previous export has turned the next-page flag
    // off, and most exports would then return an empty page without sending the request this test
    // looks for.
    PageReset();
    char* out = kUntouched;
    ASSERT_EQ(e.call(7, &out), 0) << GetLastErr(e.failCode);
    EXPECT_EQ(Take(out), "");
    // Order of the body: session, the command's own parameters, Count, pos. After a reset pos is
    // present but empty.
    EXPECT_EQ(Bodies(e.command),
              std::vector<std::string>{session_ + "&" + e.ownParams + "&Count=7&pos="});
    EXPECT_EQ(server_->Requests()[0].target, std::string("/Corvina/BaseHttp.dll?") + e.command);
  }
}

// The position is opaque text from the server and must survive a form body. Space, "&", "=", "/"
// and "%" are escaped, while "+" and "?" go out as they are: "p 1&k=v/x%+y?" becomes
// "p%201%26k%3Dv%2Fx%25+y?".
TEST_F(PageTest, PositionIsSentBackEscaped) {
  const char* cmd = "DirectQuerySettledOrderByPage";
  // Layout of a page answer: the result flag, the position for the next page, the next-page flag,
  // then the records. The Y in the third line is what lets the second call send a request.
  Answer(cmd, "Y\np 1&k=v/x%+y?\nY\nA\n");
  Answer(cmd, "Y\nend\nN\n");
  PageReset();
  char* out = kUntouched;
  ASSERT_EQ(QuerySettledOrderByPage("20261201", "20261231", 100, &out), 0);
  EXPECT_EQ(Take(out), "A\n");
  ASSERT_EQ(QuerySettledOrderByPage("20261201", "20261231", 100, &out), 0);
  EXPECT_EQ(Take(out), "");
  const std::vector<std::string> bodies = Bodies(cmd);
  ASSERT_EQ(bodies.size(), 2u);
  const std::string own = "BeginDate=20261201&EndDate=20261231&type=0&Version=1&Count=100&pos=";
  EXPECT_EQ(bodies[0], session_ + "&" + own);
  EXPECT_EQ(bodies[1], session_ + "&" + own + "p%201%26k%3Dv%2Fx%25+y?");
}

struct PageAnswerCase {
  const char* what;
  std::string answer;
  int status;
  std::string out;      // "(untouched)" when *out must stay as it was
  std::string message;  // GetLastErr(status)
  // PageReset has set the flag to 1 before the call, so a 1 after a failed answer means that the
  // flag was not changed.
  int hasNextPage;
  std::string nextPos;  // what the following page request sends as pos
};

void PrintTo(const PageAnswerCase& c, std::ostream* os) { *os << c.what; }

class PageAnswerTest : public LoggedOnTest, public testing::WithParamInterface<PageAnswerCase> {};

// The position can't be read through an export, so the test makes it visible: after the answer
// under test it sends a refund query and looks at the pos in that body. This works because the
// paging state is shared between the different queries.
TEST_P(PageAnswerTest, ParsesPositionFlagAndRecords) {
  const PageAnswerCase& c = GetParam();
  Answer("DirectQuerySettledOrderByPage", c.answer);
  // Gives each case the same start, an empty position and the flag on; otherwise the state left by
  // an earlier test could keep the query from being sent.
  PageReset();
  char* out = kUntouched;
  EXPECT_EQ(QuerySettledOrderByPage("20261201", "20261231", 100, &out), c.status);
  EXPECT_EQ(out == kUntouched ? "(untouched)" : Take(out), c.out);
  EXPECT_EQ(GetLastErr(c.status), c.message);
  EXPECT_EQ(HasNextPage(), c.hasNextPage);

  // The refund page asks even after the last page, so it shows the position.
  Answer("DirectQueryRefundByDate", "Y\nz\nN\n");
  ASSERT_EQ(QueryRefundByPage("20261201", "20261231", 100, &out), 0);
  // A result buffer belongs to the caller and goes back through FreeBuffer, even when its text is
  // of no interest.
  FreeBuffer(out);
  const std::vector<std::string> bodies = Bodies("DirectQueryRefundByDate");
  ASSERT_EQ(bodies.size(), 1u);
  // pos is the last field of the body, so everything after the five characters of "&pos=" is its
  // value.
  EXPECT_EQ(bodies[0].substr(bodies[0].find("&pos=") + 5), c.nextPos);
}

// Two ways for a page answer to be unusable. After the position line at least the flag and one
// more character must follow: "pos1\nY\n" is a good page without records, while "pos1\nY" is too
// short. Without a line feed there is no position line at all, and the answer is invalid.
const std::string kTooShort = std::string(kSettledFails) + ": " + texts::kPageAnswerTooShort;
const std::string kInvalid = std::string(kSettledFails) + ": " + texts::kPageAnswerInvalid;

// In OtherFlagMeansLast the records start after "X?": any flag but Y ends the paging, and the
// character behind it is skipped whatever it is.
INSTANTIATE_TEST_SUITE_P(
    Answers, PageAnswerTest,
    testing::Values(
        PageAnswerCase{"MorePages", "Y\npos1\nY\nA\nB\n", 0, "A\nB\n", "Success", 1, "pos1"},
        PageAnswerCase{"LastPage", "Y\npos1\nN\nA\nB\n", 0, "A\nB\n", "Success", 0, "pos1"},
        PageAnswerCase{"OtherFlagMeansLast", "Y\npos1\nX?A\n", 0, "A\n", "Success", 0, "pos1"},
        PageAnswerCase{"NoRecords", "Y\npos1\nY\n", 0, "", "Success", 1, "pos1"},
        PageAnswerCase{"EmptyPosition", "Y\n\nN\nA\n", 0, "A\n", "Success", 0, ""},
        // Too short to hold records: the position is taken, the flag is not.
        PageAnswerCase{"FlagOnly", "Y\npos1\nY", 8, "(untouched)", kTooShort, 1, "pos1"},
        PageAnswerCase{"NothingAfterPosition", "Y\npos1\n", 8, "(untouched)", kTooShort, 1, "pos1"},
        // No position line: nothing changes.
        PageAnswerCase{"NoLineFeed", "Y\npos1", 8, "(untouched)", kInvalid, 1, ""},
        PageAnswerCase{"EmptyPayload", "Y\n", 8, "(untouched)", kInvalid, 1, ""}),
    [](const testing::TestParamInfo<PageAnswerCase>& info) { return info.param.what; });

// The test is logged off on purpose: getting the export's own code instead of 3 shows that the
// page size is checked first. 0 and 501 lie just outside the allowed range of 1 to 500.
TEST_F(PageTest, PageSizeOutOfRangeIsRejectedBeforeTheLogonIsChecked) {
  ASSERT_EQ(Logout(), 0);
  server_->ClearRequests();
  for (const PageExport& e : PageExports()) {
    for (int count : {0, 501, -1, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(std::string(e.name) + " count " + std::to_string(count));
      // Without the reset a call may find the next-page flag off and return an empty page before
      // it looks at the size.
      PageReset();
      char* out = kUntouched;
      EXPECT_EQ(e.call(count, &out), e.failCode);
      EXPECT_EQ(out, kUntouched);
      EXPECT_EQ(GetLastErr(e.failCode), std::string(e.failText) + ": " + texts::kPageSizeRange);
      // A rejected size leaves the paging state as the reset put it, so the caller can try again
      // with a good one.
      EXPECT_EQ(HasNextPage(), 1);
    }
  }
  EXPECT_TRUE(server_->Requests().empty());
}

// Both ends of the allowed range are accepted, and the number goes out as given, not rounded or
// replaced by a default.
TEST_F(PageTest, PageSizesOneAndFiveHundredAreSent) {
  for (const PageExport& e : PageExports()) {
    for (int count : {1, 500}) {
      SCOPED_TRACE(std::string(e.name) + " count " + std::to_string(count));
      server_->ClearRequests();
      PageReset();
      char* out = kUntouched;
      ASSERT_EQ(e.call(count, &out), 0) << GetLastErr(e.failCode);
      FreeBuffer(out);
      EXPECT_EQ(Bodies(e.command),
                std::vector<std::string>{session_ + "&" + e.ownParams +
                                         "&Count=" + std::to_string(count) + "&pos="});
    }
  }
}

TEST_F(PageTest, NotLoggedOnSendsNothing) {
  ASSERT_EQ(Logout(), 0);
  server_->ClearRequests();
  for (const PageExport& e : PageExports()) {
    SCOPED_TRACE(e.name);
    // The flag has to be on for the call to get as far as the logon check. The count of 100 is
    // within range for the same reason.
    PageReset();
    char* out = kUntouched;
    EXPECT_EQ(e.call(100, &out), 3);
    EXPECT_EQ(out, kUntouched);
    EXPECT_STREQ(GetLastErr(3), "You have not loged in");
  }
  EXPECT_TRUE(server_->Requests().empty());
}

// With no more pages (as at load, or after a page loop ran to its end) the
// pages come back empty at once: no request, no check of the logon or the
// page size, the detail left alone.
TEST_F(PageTest, AfterTheLastPageAnEmptyPageWithoutRequest) {
  // A whole-range query runs the page loop to its end, which is a way to get the flag off without
  // going through the exports under test.
  char* all = kUntouched;
  ASSERT_EQ(QueryUnsettledOrder(&all), 0) << GetLastErr(11);
  FreeBuffer(all);
  ASSERT_EQ(HasNextPage(), 0);
  ASSERT_EQ(Logout(), 0);
  // A failed logon serves to leave a detail other than "Success" behind. The pages below must not
  // overwrite it, and if it were "Success" already, an overwrite would go unseen.
  ASSERT_EQ(LoginC(sandbox::kMerchant.branchId.c_str(), sandbox::kMerchant.coNo.c_str(), "wrong"),
            4);
  const std::string detail = GetLastErr(0);
  ASSERT_NE(detail, "Success");
  server_->ClearRequests();
  for (const PageExport& e : PageExports()) {
    if (IsRefund(e)) continue;
    SCOPED_TRACE(e.name);
    char* out = kUntouched;
    // A count of 0 would normally be rejected, and the caller is logged off as well; the 0
    // returned shows that neither is looked at.
    ASSERT_EQ(e.call(0, &out), 0);
    // The caller gets a buffer of its own holding an empty string, not an untouched pointer, and
    // has to release it like any other result.
    ASSERT_NE(out, kUntouched);
    EXPECT_EQ(Take(out), "");
    EXPECT_EQ(GetLastErr(0), detail);
  }
  EXPECT_TRUE(server_->Requests().empty());
}

// The flag goes off with the last page and PageReset turns it on again,
// with the position back at the start.
TEST_F(PageTest, PageResetStartsAgainAfterTheLastPage) {
  const char cmd[] = "DirectQuerySettledOrderByPage";
  PageReset();
  Answer(cmd, "Y\npos1\nN\nA\n");
  char* out = kUntouched;
  ASSERT_EQ(QuerySettledOrderByPage("20261201", "20261231", 100, &out), 0) << GetLastErr(8);
  EXPECT_EQ(Take(out), "A\n");
  EXPECT_EQ(HasNextPage(), 0);
  PageReset();
  EXPECT_EQ(HasNextPage(), 1);
  ASSERT_EQ(QuerySettledOrderByPage("20261201", "20261231", 100, &out), 0) << GetLastErr(8);
  FreeBuffer(out);
  const std::vector<std::string> bodies = Bodies(cmd);
  ASSERT_EQ(bodies.size(), 2u);
  // Equal bodies prove that the reset dropped pos1; otherwise the second request would end in
  // "&pos=pos1".
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[1].substr(bodies[1].size() - 5), "&pos=");
}

TEST_F(PageTest, RefundPageAsksAgainAfterTheLastPage) {
  // The two records differ in their serial number alone, which is enough to see that they come out
  // in the order they were added.
  for (const char* serial : {"900000001", "900000002"}) {
    sandbox::RefundRecord r{sandbox::kMerchant.coNo,
                            serial,
                            "B1",
                            "T1",
                            "20261203",
                            "10",
                            "5.00",
                            "0.03",
                            "20261205",
                            "101500",
                            "9999",
                            "20261205",
                            "101500",
                            "\xcd\xcb\xbb\xf5"};  // "退货"
    server_->AddRefund(r);
  }
  PageReset();
  char* out = kUntouched;
  ASSERT_EQ(QueryRefundByPage("20261201", "20261231", 10, &out), 0) << GetLastErr(15);
  // Each refund is thirteen lines. The merchant number, the first field of the record, is not
  // among them.
  EXPECT_EQ(Take(out),
            "900000001\nB1\nT1\n20261203\n10\n5.00\n0.03\n20261205\n101500\n9999\n20261205\n"
            "101500\n\xcd\xcb\xbb\xf5\n"
            "900000002\nB1\nT1\n20261203\n10\n5.00\n0.03\n20261205\n101500\n9999\n20261205\n"
            "101500\n\xcd\xcb\xbb\xf5\n");
  ASSERT_EQ(HasNextPage(), 0);
  // The flag is off here, yet the request still goes out and comes back without records.
  ASSERT_EQ(QueryRefundByPage("20261201", "20261231", 10, &out), 0) << GetLastErr(15);
  EXPECT_EQ(Take(out), "");
  const std::string front =
      session_ + "&BeginDate=20261201&EndDate=20261231&Version=1&Count=10&pos=";
  EXPECT_EQ(Bodies("DirectQueryRefundByDate"),
            (std::vector<std::string>{front, front + "F%20at%3D2%26q%3D20261201%2F20261231"}));
}

}  // namespace
}  // namespace melvane
