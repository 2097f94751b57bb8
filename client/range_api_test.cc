// Whole-range queries through the exports, against the stand-in server.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "melvane.h"
#include "client/testing/logged_on_fixture.h"

namespace melvane {
namespace {

using melvane_testing::LoggedOnTest;
using melvane_testing::Take;

char kUntouchedMark;
// Start value for out: a pointer still equal to it means that the call wrote nothing there. On
// failure these exports do write, setting it to null, which a null start value would hide.
char* const kUntouched = &kUntouchedMark;

// Pads the number to six digits: prefix "B" and 7 give "B000007". Equal lengths keep the generated
// numbers easy to compare. Text beyond 31 characters would be cut off by snprintf.
std::string Numbered(const char* prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "%s%06d", prefix, i);
  return text;
}

// Orders of one trade date, all settled on the next day; every status, card
// type and a GBK merchant parameter come round.
sandbox::SettledOrder Settled(int i) {
  static const char* const kCards[] = {"02", "03", "04"};
  sandbox::SettledOrder o;
  o.coNo = sandbox::kMerchant.coNo;
  o.tradeDate = "20261203";
  // QueryTransact and QueryTransactSQ ask for exactly this date, as they select by settlement
  // date; the other settled queries use the whole of December. Changing it would leave those two
  // without records.
  o.processDate = "20261204";
  // Starting the fraction at 10 keeps it at two digits, from 10 to 99: order 5 costs 15.15 and
  // order 95 costs 105.15.
  o.amount = std::to_string(10 + i) + "." + std::to_string(10 + i % 90);
  o.billNo = Numbered("B", i);
  o.status = std::to_string(i % 4);
  o.cardType = kCards[i % 3];
  o.fee = "0." + std::to_string(10 + i % 90);
  o.bankAcceptDate = "20261203";
  // The prefix is there just to be cut off again, leaving the six padded digits: 7 gives "1000007"
  // and then "000007".
  o.bankAcceptTime = Numbered("1", i % 60000).substr(1);
  o.merchantPara = i % 2 ? "\xb2\xe2\xca\xd4" /* 测试 */ : "para" + std::to_string(i);
  o.bankSerialNo = Numbered("SN", i);
  return o;
}

// Each field is followed by a line feed, the last one too, so records can be joined by plain
// concatenation with nothing between them.
std::string Lines(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& f : fields) out += f + "\n";
  return out;
}

// The fields of each record type, in the order the server sends them.
std::string SettledRecord(const sandbox::SettledOrder& o, int recordType) {
  // These seven fields open the record in all four types.
  std::string out =
      Lines({o.tradeDate, o.processDate, o.amount, o.billNo, o.status, o.cardType, o.fee});
  // The record type is the value the query sends as type. The trade date queries, 0 and 2, go on
  // with the bank's accept date and time, the settlement date queries, 1 and 3, with the merchant
  // parameter. The SQ types, 2 and 3, add the bank serial number at the end, so type 2 has ten
  // lines and type 3 nine.
  if (recordType == 0 || recordType == 2) {
    out += Lines({o.bankAcceptDate, o.bankAcceptTime});
  } else {
    out += Lines({o.merchantPara});
  }
  if (recordType >= 2) out += Lines({o.bankSerialNo});
  return out;
}

// Number 5 gives amount 105.00, bill U000005 and serial T000005, so a record that is missing,
// doubled or out of place shows up in the joined text.
sandbox::UnsettledOrder Unsettled(int i) {
  return {sandbox::kMerchant.coNo, "20261210", std::to_string(100 + i) + ".00", Numbered("U", i),
          Numbered("T", i)};
}

sandbox::RefundRecord Refund(int i) {
  return {sandbox::kMerchant.coNo,
          Numbered("8", i),
          Numbered("B", i),
          Numbered("SN", i),
          "20261203",
          "10",
          std::to_string(1 + i) + ".00",
          "0.01",
          "20261211",
          "093000",
          "9999",
          "20261211",
          "093000",
          "\xcd\xcb\xbb\xf5" /* 退货 */};
}

// A position token of the stand-in as the library sends it back: its space,
// "=", "&" and "/" escaped. The stand-in's position is the number of the first
// record not yet sent.
std::string EscapedToken(char kind, int record, const std::string& query) {
  // Kind S, record 100 and query "0/20261201/20261231" give
  // "S%20at%3D100%26q%3D0%2F20261201%2F20261231".
  std::string escaped = std::string(1, kind) + "%20at%3D" + std::to_string(record) + "%26q%3D";
  // Escaping the slash is enough here, because the queries in the table hold just letters, digits
  // and slashes.
  for (char c : query) escaped += c == '/' ? std::string("%2F") : std::string(1, c);
  return escaped;
}

// One row for each whole-range export. The token kind and query must fit the command and its
// parameters, since the expected positions of the second and third page are built from them.
struct RangeExport {
  const char* name;
  int (*call)(char** out);
  const char* command;
  std::string ownParams;
  char tokenKind;
  std::string tokenQuery;
  // For settled orders it must equal the type in ownParams, as it selects the expected record
  // layout.
  int recordType;  // -1: unsettled orders, -2: refunds
};

const std::vector<RangeExport>& RangeExports() {
  static const std::vector<RangeExport> exports = {
      {"QuerySettledOrder",
       [](char** out) { return QuerySettledOrder("20261201", "20261231", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=0&Version=1", 'S',
       "0/20261201/20261231", 0},
      {"QuerySettledOrderSQ",
       [](char** out) { return QuerySettledOrderSQ("20261201", "20261231", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=2&Version=1", 'S',
       "2/20261201/20261231", 2},
      {"QuerySettledOrderBySettleDate",
       [](char** out) { return QuerySettledOrderBySettleDate("20261201", "20261231", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=1&Version=1", 'S',
       "1/20261201/20261231", 1},
      {"QuerySettledOrderBySettleDateSQ",
       [](char** out) { return QuerySettledOrderBySettleDateSQ("20261201", "20261231", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261201&EndDate=20261231&type=3&Version=1", 'S',
       "3/20261201/20261231", 3},
      // One date, sent as both ends of the range, by settlement date.
      {"QueryTransact", [](char** out) { return QueryTransact("20261204", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261204&EndDate=20261204&type=1&Version=1", 'S',
       "1/20261204/20261204", 1},
      {"QueryTransactSQ", [](char** out) { return QueryTransactSQ("20261204", out); },
       "DirectQuerySettledOrderByPage", "BeginDate=20261204&EndDate=20261204&type=3&Version=1", 'S',
       "3/20261204/20261204", 3},
      {"QueryUnsettledOrder", [](char** out) { return QueryUnsettledOrder(out); },
       "DirectQueryUnsettledOrderByPage", "", 'U', "all", -1},
      {"QueryRefund", [](char** out) { return QueryRefund("20261201", "20261231", out); },
       "DirectQueryRefundByDate", "BeginDate=20261201&EndDate=20261231&Version=1", 'F',
       "20261201/20261231", -2},
  };
  return exports;
}

using RangeTest = LoggedOnTest;

// Each round starts with the next-page flag turned off by the one before, and still sends its
// request with an empty pos. The range exports reset the paging themselves, so the caller need not
// call PageReset.
TEST_F(RangeTest, NoRecordsIsOneRequestAndAnEmptyBuffer) {
  for (const RangeExport& e : RangeExports()) {
    SCOPED_TRACE(e.name);
    server_->ClearRequests();
    char* out = kUntouched;
    ASSERT_EQ(e.call(&out), 0) << GetLastErr(17);
    ASSERT_NE(out, kUntouched);
    EXPECT_EQ(Take(out), "");
    EXPECT_EQ(HasNextPage(), 0);
    // Whole-range downloads ask for 100 records at a time; the caller has no say in the page size.
    EXPECT_EQ(Bodies(e.command),
              std::vector<std::string>{session_ + "&" + e.ownParams + "&Count=100&pos="});
  }
}

// 237 records come in pages of 100, 100 and 37, each page asked for with the
// position the one before handed out, and are joined in order.
TEST_F(RangeTest, ThreePagesChainedByPosition) {
  // The settled texts are indexed by record type, 0 to 3, and are built up in the same loop that
  // fills the server, so both have the same order.
  std::vector<std::string> settled(4), unsettled, refunds;
  for (int i = 0; i < 237; ++i) {
    server_->AddSettled(Settled(i));
    server_->AddUnsettled(Unsettled(i));
    server_->AddRefund(Refund(i));
    for (int type = 0; type < 4; ++type) settled[type] += SettledRecord(Settled(i), type);
    const sandbox::UnsettledOrder u = Unsettled(i);
    // The merchant number is stored with the order on the server but is not part of the record
    // sent.
    unsettled.push_back(Lines({u.tradeDate, u.amount, u.billNo, u.transSerialNo}));
    const sandbox::RefundRecord r = Refund(i);
    refunds.push_back(Lines({r.refundSerialNo, r.billNo, r.refNo, r.billDate, r.currency,
                             r.refundAmount, r.feeAmount, r.bankAcceptDate, r.bankAcceptTime,
                             r.operatorNo, r.refundDate, r.refundTime, r.refundDesc}));
  }
  auto join = [](const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    return all;
  };
  for (const RangeExport& e : RangeExports()) {
    SCOPED_TRACE(e.name);
    server_->ClearRequests();
    char* out = kUntouched;
    ASSERT_EQ(e.call(&out), 0) << GetLastErr(17);
    // The negative record types are no index into settled, so they are sorted out before the array
    // is used.
    const std::string expected = e.recordType >= 0    ? settled[e.recordType]
                                 : e.recordType == -1 ? join(unsettled)
                                                      : join(refunds);
    EXPECT_EQ(Take(out), expected);
    EXPECT_EQ(HasNextPage(), 0);
    const std::string front = session_ + "&" + e.ownParams + "&Count=100&pos=";
    // The positions name records 100 and 200. The third page brings the remaining 37 and ends the
    // loop, so no request with a third token follows.
    EXPECT_EQ(Bodies(e.command),
              (std::vector<std::string>{front, front + EscapedToken(e.tokenKind, 100, e.tokenQuery),
                                        front + EscapedToken(e.tokenKind, 200, e.tokenQuery)}));
  }
}

// The next-page flag alone decides whether the download goes on. The second page has no records
// but says Y, so the third is still fetched and its B is not lost.
TEST_F(RangeTest, EmptyPageInTheMiddleIsJoinedAsNothing) {
  const char* cmd = "DirectQueryUnsettledOrderByPage";
  Answer(cmd, "Y\np1\nY\nA\n");
  Answer(cmd, "Y\np2\nY\n");
  Answer(cmd, "Y\np3\nN\nB\n");
  char* out = kUntouched;
  ASSERT_EQ(QueryUnsettledOrder(&out), 0) << GetLastErr(11);
  EXPECT_EQ(Take(out), "A\nB\n");
  EXPECT_EQ(Bodies(cmd).size(), 3u);
}

struct SecondPageFailure {
  const char* name;
  int (*call)(char** out);
  const char* command;
  int status;
  const char* text;
};

// A failing second page drops the first: nothing is handed out, and the
// paging state is where the first page left it.
TEST_F(RangeTest, FailureOnTheSecondPageHandsOutNothing) {
  const SecondPageFailure cases[] = {
      {"QuerySettledOrder",
       [](char** out) { return QuerySettledOrder("20261201", "20261231", out); },
       "DirectQuerySettledOrderByPage", 8, "Can't get settled orders"},
      {"QueryUnsettledOrder", [](char** out) { return QueryUnsettledOrder(out); },
       "DirectQueryUnsettledOrderByPage", 11, "Can't get unsettled orders"},
      {"QueryRefund", [](char** out) { return QueryRefund("20261201", "20261231", out); },
       "DirectQueryRefundByDate", 15, "Can't get refund data"},
  };
  const std::string refusal = "\xb2\xe9\xd1\xaf\xca\xa7\xb0\xdc";  // 查询失败
  for (const SecondPageFailure& c : cases) {
    SCOPED_TRACE(c.name);
    server_->ClearRequests();
    // The first page is good and announces another, so the refusal that follows hits a download
    // that already holds the records A and B.
    Answer(c.command, "Y\np1\nY\nA\nB\n");
    Answer(c.command, "N" + refusal + "\n");
    char* out = kUntouched;
    EXPECT_EQ(c.call(&out), c.status);
    // Unlike the page exports, which leave *out alone on failure, the range exports set it to
    // null, so a caller can't mistake an old pointer for a result.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetLastErr(c.status), std::string(c.text) + ": " + refusal);
    // Still 1, from the Y of the first page: the refused page did not change the flag.
    EXPECT_EQ(HasNextPage(), 1);
    const std::vector<std::string> bodies = Bodies(c.command);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1].substr(bodies[1].find("&pos=")), "&pos=p1");
  }
}

// The flag reads 1 although the call failed, because the reset comes before the first page is
// tried and the logon is checked as part of that page.
TEST_F(RangeTest, NotLoggedOnFailsAtTheFirstPageWithThePagingStateReset) {
  ASSERT_EQ(Logout(), 0);
  server_->ClearRequests();
  for (const RangeExport& e : RangeExports()) {
    SCOPED_TRACE(e.name);
    char* out = kUntouched;
    EXPECT_EQ(e.call(&out), 3);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(HasNextPage(), 1);
  }
  EXPECT_TRUE(server_->Requests().empty());
}

// An expired logon in the middle of a download is renewed and the download
// goes on from where it was.
TEST_F(RangeTest, ExpiredLogonMidwayIsRenewed) {
  for (int i = 0; i < 150; ++i) server_->AddUnsettled(Unsettled(i));
  const char* cmd = "DirectQueryUnsettledOrderByPage";
  Answer(cmd, "Y\nU at=100&q=all\nY\n");
  Answer(cmd, "R\n");
  char* out = kUntouched;
  ASSERT_EQ(QueryUnsettledOrder(&out), 0) << GetLastErr(11);
  std::string expected;
  for (int i = 100; i < 150; ++i) {
    const sandbox::UnsettledOrder u = Unsettled(i);
    expected += Lines({u.tradeDate, u.amount, u.billNo, u.transSerialNo});
  }
  EXPECT_EQ(Take(out), expected);
  const std::string renewed = LastLogonSession();
  ASSERT_NE(renewed, session_);
  // Two "&" in a row, because the unsettled query has no parameters of its own between the session
  // and Count.
  const std::string tail = "&&Count=100&pos=" + EscapedToken('U', 100, "all");
  // The position is the same before and after the renewal. Going back to an empty one would start
  // the download over and fetch records twice.
  EXPECT_EQ(Bodies(cmd), (std::vector<std::string>{session_ + "&&Count=100&pos=", session_ + tail,
                                                   renewed + tail}));
}

}  // namespace
}  // namespace melvane
