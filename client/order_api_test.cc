// Single-order queries, settlement and cancellation through the exports,
// against the stand-in server.
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "melvane.h"
#include "client/testing/logged_on_fixture.h"

namespace melvane {
namespace {

using melvane_testing::LoggedOnTest;
using melvane_testing::Take;

// The address of this byte can't be that of a result buffer, so a pointer still equal to it after
// a call shows that the call did not write *out. Starting from null could not tell "left alone"
// from "set to null".
char kUntouchedMark;
char* const kUntouched = &kUntouchedMark;

// Made when asked for: the merchant they belong to is another file's static.
sandbox::SettledOrder ASettledOrder() {
  // Positional: merchant, trade date, process date, amount, bill number, status, card type, fee,
  // bank accept date and time, merchant parameter, bank serial number. Trade date and process date
  // differ, so swapping them would show in the full record.
  return {sandbox::kMerchant.coNo,
          "20261203",
          "20261204",
          "88.00",
          "B000001",
          "0",
          "03",
          "0.52",
          "20261203",
          "141502",
          "\xb2\xe2\xca\xd4" /* 测试 */,
          "SN000001"};
}

// The bill and reference numbers are repeated as literals in SettleTest::Front() and in the settle
// and cancel calls below; change them together, or the commands no longer name this order.
sandbox::UnsettledOrder AnUnsettledOrder() {
  return {sandbox::kMerchant.coNo, "20261210", "100.00", "U000001", "T000001"};
}

class SingleOrderTest : public LoggedOnTest {
 protected:
  // The base SetUp goes first: server_ is a member of LoggedOnTest, and the order is added on top
  // of the state it prepares.
  void SetUp() override {
    LoggedOnTest::SetUp();
    server_->AddSettled(ASettledOrder());
  }
};

// The caller gives no merchant; the library fills CoNo with the one it logged on as. The short
// record is five lines: bill number, trade date, amount, status and card type.
TEST_F(SingleOrderTest, AsksForTheLoggedOnMerchantsOrder) {
  char* out = kUntouched;
  ASSERT_EQ(QuerySingleOrder("20261203", "B000001", &out), 0) << GetLastErr(9);
  EXPECT_EQ(Take(out), "B000001\n20261203\n88.00\n0\n03\n");
  // Comparing the whole list also proves that exactly one request of this command went out. The
  // session text comes last here, whereas the page queries put it first.
  EXPECT_EQ(Bodies("DirectQuerySingleOrder"),
            std::vector<std::string>{"Version=1&CoNo=" + sandbox::kMerchant.coNo +
                                     "&Date=20261203&BillNo=B000001&" + session_});
}

// The special query sends the word Full where the plain one sends the merchant number. The record
// then has eleven lines: the same five, followed by process date, fee, bank accept date and time,
// merchant parameter and bank serial number.
TEST_F(SingleOrderTest, SpecialAsksWithFull) {
  char* out = kUntouched;
  ASSERT_EQ(QuerySingleOrderSpecial("20261203", "B000001", &out), 0) << GetLastErr(9);
  // The merchant parameter is GBK and must come out byte for byte, with no conversion to another
  // encoding.
  EXPECT_EQ(Take(out),
            "B000001\n20261203\n88.00\n0\n03\n20261204\n0.52\n20261203\n141502\n"
            "\xb2\xe2\xca\xd4\nSN000001\n");
  EXPECT_EQ(
      Bodies("DirectQuerySingleOrder"),
      std::vector<std::string>{"Version=1&CoNo=Full&Date=20261203&BillNo=B000001&" + session_});
}

struct SingleAnswerCase {
  const char* what;
  std::string answer;
  int httpStatus;
  // Expected return value, and also the code handed to GetLastErr: 0 for success, 9 for a failed
  // single-order query.
  int status;
  std::string out;  // "(untouched)" when *out must stay as it was
  std::string message;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const SingleAnswerCase& c, std::ostream* os) { *os << c.what; }

// Built on LoggedOnTest rather than SingleOrderTest because the answers are scripted, so no order
// has to exist on the server.
class SingleOrderAnswerTest : public LoggedOnTest,
                              public testing::WithParamInterface<SingleAnswerCase> {};

// On success the flag and the one character after it are dropped and the rest is handed out
// unchanged: "Y|one\ntwo" gives "one\ntwo", with no line feed added. A lone "Y" gives an empty
// buffer, which is still a success.
TEST_P(SingleOrderAnswerTest, HandsOutThePayloadWhole) {
  const SingleAnswerCase& c = GetParam();
  Answer("DirectQuerySingleOrder", c.answer, c.httpStatus);
  char* out = kUntouched;
  EXPECT_EQ(QuerySingleOrder("20261203", "B000001", &out), c.status);
  // The sentinel is not a result buffer, so it must not reach Take; the comparison decides first.
  EXPECT_EQ(out == kUntouched ? "(untouched)" : Take(out), c.out);
  EXPECT_EQ(GetLastErr(c.status), c.message);
}

// A refusal's text follows the N directly, and its closing line feed is not part of the message.
// The HTTP status counts before the body: the last case starts with Y and fails all the same.
INSTANTIATE_TEST_SUITE_P(
    Answers, SingleOrderAnswerTest,
    testing::Values(
        SingleAnswerCase{"TwoLines", "Y\nB000001 88.00\n0 03\n", 200, 0, "B000001 88.00\n0 03\n",
                         "Success"},
        SingleAnswerCase{"LastLineWithoutLineFeed", "Y|one\ntwo", 200, 0, "one\ntwo", "Success"},
        SingleAnswerCase{"FlagOnly", "Y", 200, 0, "", "Success"},
        SingleAnswerCase{"Refusal", "N\xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda\n", 200, 9,
                         "(untouched)",
                         "Can't get single order: \xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda"},
        SingleAnswerCase{"UnknownFlag", "X\nB000001\n", 200, 9, "(untouched)",
                         "Can't get single order: Can't recognize the returned flag"},
        SingleAnswerCase{"EmptyAnswer", "", 200, 9, "(untouched)",
                         "Can't get single order: Can't recognize the returned flag"},
        SingleAnswerCase{"HttpError", "Y\nB000001\n", 500, 9, "(untouched)",
                         "Can't get single order: Request Failured with code: 500"}),
    [](const testing::TestParamInfo<SingleAnswerCase>& info) { return info.param.what; });

// An expired logon is not renewed here: the agent is logged off and the next
// call needs a new logon from the caller.
TEST_F(SingleOrderTest, ExpiredLogonLogsOffWithoutLoggingOnAgain) {
  server_->ExpireSessions();
  char* out = kUntouched;
  // The result is 9 and not 3, because the library still thinks it is logged on when it sends the
  // request and learns of the expiry from the answer.
  EXPECT_EQ(QuerySingleOrder("20261203", "B000001", &out), 9);
  EXPECT_EQ(out, kUntouched);
  EXPECT_STREQ(GetLastErr(9), "Can't get single order: Not login yet While QuerySingleOrder");
  // One request in all means that neither a new logon nor a second query followed.
  EXPECT_EQ(server_->Requests().size(), 1u);

  // Clears the request of the first call, so that the emptiness check below speaks for the second
  // call alone.
  server_->ClearRequests();
  EXPECT_EQ(QuerySingleOrder("20261203", "B000001", &out), 3);
  EXPECT_EQ(out, kUntouched);
  EXPECT_STREQ(GetLastErr(3), "You have not loged in");
  EXPECT_TRUE(server_->Requests().empty());
}

class SettleTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    server_->AddUnsettled(AnUnsettledOrder());
  }

  // The start of the body that the whole-order and part-order commands have in common. Validate or
  // PartAmount follows it, then the session.
  std::string Front() const {
    return "CoNo=" + sandbox::kMerchant.coNo + "&BillNo=U000001&RefNo=T000001";
  }
};

// Both exports send the same command and differ in Validate: Y leaves the order settled with
// status 0, N leaves it with status 1.
TEST_F(SettleTest, SettleAndCancelSendValidateAndNoPartAmount) {
  struct Case {
    const char* name;
    int (*call)(const char*, const char*, const char*);
    const char* validate;
    const char* newStatus;
  };
  for (const Case& c :
       {Case{"SettleOrder", SettleOrder, "Y", "0"}, Case{"CancelOrder", CancelOrder, "N", "1"}}) {
    SCOPED_TRACE(c.name);
    server_->ClearRequests();
    ASSERT_EQ(c.call(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001"), 0) << GetLastErr(12);
    EXPECT_STREQ(GetLastErr(0), "Success");
    EXPECT_EQ(Bodies("DirectSettleOrder"),
              std::vector<std::string>{Front() + "&Validate=" + c.validate + "&" + session_});
    // A whole settlement must not go out as a part settlement, which is a command of its own.
    EXPECT_TRUE(server_->Requests("DirectSettlePartOrder").empty());
    ASSERT_TRUE(server_->Unsettled().empty());
    // The second round runs when the first has already left a settled order behind, so the newest
    // entry is the one to look at.
    EXPECT_EQ(server_->Settled().back().status, c.newStatus);
    // The command took the order off the unsettled list; without putting it back, the cancel round
    // would have nothing to act on.
    server_->AddUnsettled(AnUnsettledOrder());
  }
}

struct PartAmountCase {
  const char* amount;  // null: none given
  bool sent;
  // 6 when the library refuses the amount itself, 12 when the server refuses it, 0 when it is
  // accepted.
  int status;
};

// Null needs its own branch, since a std::string can't be made from it. The quotes keep "" and "
// 0" readable in a failure message.
void PrintTo(const PartAmountCase& c, std::ostream* os) {
  *os << (c.amount == nullptr ? "(null)" : "\"" + std::string(c.amount) + "\"");
}

class PartAmountTest : public SettleTest, public testing::WithParamInterface<PartAmountCase> {};

// What counts is the decimal number at the front of the text. "0x10" stops at the x and "0,50" at
// the comma, so both read as zero and give 6 without a request. "1abc" reads as 1 and ".5" as a
// half, so both are sent, and the server's refusal gives 12.
TEST_P(PartAmountTest, LeadingNumberZeroIsRefusedUnsent) {
  const PartAmountCase& c = GetParam();
  EXPECT_EQ(SettlePartOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001", c.amount),
            c.status);
  if (c.sent) {
    // The amount appears in the body exactly as the caller wrote it, leading space or trailing
    // letters included. Rows marked as sent must have a non-null amount, as it is joined to a
    // string here.
    EXPECT_EQ(Bodies("DirectSettlePartOrder"),
              std::vector<std::string>{Front() + "&PartAmount=" + c.amount + "&" + session_});
  } else {
    EXPECT_STREQ(GetLastErr(6), "Inputed parameters are not correct");
    EXPECT_TRUE(server_->Requests().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, PartAmountTest,
                         testing::Values(
                             // Read as zero, or no number at all: nothing goes out.
                             PartAmountCase{nullptr, false, 6}, PartAmountCase{"0", false, 6},
                             PartAmountCase{"0.00", false, 6}, PartAmountCase{"", false, 6},
                             PartAmountCase{"abc", false, 6}, PartAmountCase{"-0", false, 6},
                             PartAmountCase{"+0.0", false, 6}, PartAmountCase{" 0", false, 6},
                             PartAmountCase{".", false, 6}, PartAmountCase{"00.000yuan", false, 6},
                             PartAmountCase{"0x10", false, 6}, PartAmountCase{"0,50", false, 6},
                             // Anything else is sent as written and judged by the server, which
                             // wants a whole part and no sign.
                             PartAmountCase{"12.50", true, 0}, PartAmountCase{".5", true, 12},
                             PartAmountCase{"0.01", true, 0}, PartAmountCase{"-5", true, 12},
                             PartAmountCase{"1abc", true, 12}, PartAmountCase{" 3", true, 12}));

TEST_F(SettleTest, PartSettlementLeavesAPartlySettledOrder) {
  ASSERT_EQ(SettlePartOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001", "40.00"), 0)
      << GetLastErr(12);
  ASSERT_EQ(server_->Settled().size(), 1u);
  EXPECT_EQ(server_->Settled()[0].status, "2");
  EXPECT_EQ(server_->Settled()[0].amount, "40.00");
}

struct CheckOrderCase {
  const char* what;
  bool loggedOn;
  const char* coNo;
  const char* billNo;
  const char* refNo;
  const char* partAmount;  // used by SettlePartOrder only
  int status;
};

void PrintTo(const CheckOrderCase& c, std::ostream* os) { *os << c.what; }

class CheckOrderTest : public SettleTest, public testing::WithParamInterface<CheckOrderCase> {};

// The logon is checked first, then the three texts, then the part amount.
TEST_P(CheckOrderTest, ChecksRunInOrderAndSendNothing) {
  const CheckOrderCase& c = GetParam();
  // The fixture starts logged on, so the logged-off cases have to log out first. The requests are
  // cleared after that, which keeps the logout out of the final check.
  if (!c.loggedOn) {
    ASSERT_EQ(Logout(), 0);
  }
  server_->ClearRequests();
  EXPECT_EQ(SettleOrder(c.coNo, c.billNo, c.refNo), c.status);
  EXPECT_EQ(CancelOrder(c.coNo, c.billNo, c.refNo), c.status);
  EXPECT_EQ(SettlePartOrder(c.coNo, c.billNo, c.refNo, c.partAmount), c.status);
  EXPECT_TRUE(server_->Requests().empty());
}

// The logged-off rows also carry null texts or a zero amount and still expect 3, which shows that
// the logon is looked at before the arguments. The other rows each have one null text and a good
// amount, so their 6 can come from nothing but the null.
INSTANTIATE_TEST_SUITE_P(
    Checks, CheckOrderTest,
    testing::Values(
        CheckOrderCase{"LoggedOffNullBill", false, "0000549999", nullptr, "T1", "1.00", 3},
        CheckOrderCase{"LoggedOffAllNull", false, nullptr, nullptr, nullptr, nullptr, 3},
        CheckOrderCase{"LoggedOffZeroAmount", false, "0000549999", "U000001", "T000001", "0", 3},
        CheckOrderCase{"NullMerchant", true, nullptr, "U000001", "T000001", "1.00", 6},
        CheckOrderCase{"NullBill", true, "0000549999", nullptr, "T000001", "1.00", 6},
        CheckOrderCase{"NullReference", true, "0000549999", "U000001", nullptr, "1.00", 6}),
    [](const testing::TestParamInfo<CheckOrderCase>& info) { return info.param.what; });

struct SettleFailureCase {
  const char* what;
  std::string answer;
  int httpStatus;
  std::string message;
};

void PrintTo(const SettleFailureCase& c, std::ostream* os) { *os << c.what; }

class SettleFailureTest : public SettleTest,
                          public testing::WithParamInterface<SettleFailureCase> {};

// No status field is needed in the cases: a refusal, an unknown flag and an HTTP error all end in
// 12, and the text after the common prefix tells them apart.
TEST_P(SettleFailureTest, FailsWithItsOwnCode) {
  const SettleFailureCase& c = GetParam();
  Answer("DirectSettleOrder", c.answer, c.httpStatus);
  EXPECT_EQ(SettleOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001"), 12);
  EXPECT_EQ(GetLastErr(12), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SettleFailureTest,
    testing::Values(SettleFailureCase{"Refusal", "N\xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda\n", 200,
                                      "Can't settle or cancel this order bill: "
                                      "\xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda"},
                    SettleFailureCase{"UnknownFlag", "OK\n", 200,
                                      "Can't settle or cancel this order bill: "
                                      "Can't recognize the returned flag"},
                    SettleFailureCase{"HttpError", "Y\n", 503,
                                      "Can't settle or cancel this order bill: "
                                      "Request Failured with code: 503"}),
    [](const testing::TestParamInfo<SettleFailureCase>& info) { return info.param.what; });

// An expired logon is renewed and the command sent again with the new numbers.
TEST_F(SettleTest, ExpiredLogonIsRenewedAndTheCommandRepeated) {
  server_->ExpireSessions();
  ASSERT_EQ(SettlePartOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001", "12.00"), 0)
      << GetLastErr(12);
  const std::string renewed = LastLogonSession();
  // If both logons had the same session text, the comparison below could not show which one the
  // repeated command used.
  ASSERT_NE(renewed, session_);
  // The two bodies differ in the session alone; the bill, the reference and the amount are
  // repeated unchanged.
  EXPECT_EQ(Bodies("DirectSettlePartOrder"),
            (std::vector<std::string>{Front() + "&PartAmount=12.00&" + session_,
                                      Front() + "&PartAmount=12.00&" + renewed}));
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), 1u);
  // One settled order, although the command went out twice: the attempt with the expired session
  // settled nothing.
  EXPECT_EQ(server_->Settled().size(), 1u);
}

TEST_F(SettleTest, ExpiredLogonWhoseRenewalIsRefusedGivesLoginFailed) {
  // "R" is the answer for an expired logon. The library reacts by logging on again, and the next
  // scripted answer refuses that, so the call ends with the logon's code 4 rather than the
  // command's 12.
  Answer("DirectSettleOrder", "R\n");
  Answer("DirectLogonC", "N\xbe\xdc\xbe\xf8\n");  // 拒绝
  EXPECT_EQ(CancelOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001"), 4);
  EXPECT_STREQ(GetLastErr(4), "Login failed: While Settle or cancel Order");
  // After a refused logon the command is not sent a second time.
  EXPECT_EQ(server_->Requests("DirectSettleOrder").size(), 1u);

  // Logged off now: the next call asks the caller to log on.
  server_->ClearRequests();
  EXPECT_EQ(CancelOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001"), 3);
  EXPECT_TRUE(server_->Requests().empty());
}

// A server that keeps declaring each new logon expired does not hold the
// caller for ever.
TEST_F(SettleTest, RenewalsWithinOneCallAreBounded) {
  // Ten answers are more than the call can use up, so it is the library's own limit that ends the
  // loop and not a shortage of scripted replies.
  for (int i = 0; i < 10; ++i) Answer("DirectSettleOrder", "R\n");
  EXPECT_EQ(SettleOrder(sandbox::kMerchant.coNo.c_str(), "U000001", "T000001"), 4);
  EXPECT_STREQ(GetLastErr(4), "Login failed: While Settle or cancel Order");
  // The first attempt plus one repeat after each of three renewals makes four commands. The fourth
  // "R" brings no further logon, and the call gives up with 4.
  EXPECT_EQ(server_->Requests("DirectSettleOrder").size(), 4u);
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), 3u);
}

}  // namespace
}  // namespace melvane
