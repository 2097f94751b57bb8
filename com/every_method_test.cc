// Every method of the interface, called by name against the stand-in payment
// server: each must send what the client library's own function sends and
// give back what it gives, for the same arguments from the same state.
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "melvane.h"
#include "platform/com/codepage.h"
#include "sandbox/testing/test_keys.h"

namespace varnel_test {
namespace {

using sandbox::kMerchant;

// 客户退货 in GBK.
constexpr char kDescGbk[] = "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5";

// An argument: a text, in GBK as the library takes it, or a number.
struct Arg {
  // Stays empty for a number, so the library lambdas write such a number out themselves.
  std::string text;
  int number = 0;
  // Chooses the variant in CallComponent: Int(number) when set, otherwise the text converted from
  // GBK.
  bool isNumber = false;
};
Arg T(std::string text) { return {std::move(text)}; }
Arg N(int number) { return {"", number, true}; }

// What a call gave: a status, a text, or both (a query's text when its status is 0).
struct Result {
  // Stays 0 for methods that return a text or nothing, which is why their rows expect 0.
  int status = 0;
  std::string text;
};

// What the method returns through Invoke.
enum class Returns { kStatus, kQuery, kText, kNothing };

// One row of the table. Check runs prepare, the component, after, and then prepare, library,
// after, and compares the two halves. Rows that leave out prepare and after get the defaults,
// which do nothing and return 0.
struct MethodCase {
  const char16_t* method;
  // CallComponent appends the query's variable itself, so a row lists only the inputs, in the
  // order of the interface.
  std::vector<Arg> args;  // before a query's variable
  // Tells CallComponent which variant type to expect back and whether to pass a variable for the
  // text.
  Returns returns;
  // The library's status for these arguments (0 for a method that returns none).
  int status;
  // The command of the method's last request; null when it sends none.
  const char* command;
  // The library's own function with the same arguments.
  std::function<Result(const std::vector<std::string>& a)> library;
  // Run before each of the two calls, to give both the same state.
  std::function<void()> prepare = [] {};
  // State that the call changes and returns nothing of, read after each call.
  std::function<int()> after = [] { return 0; };
};

// The empty text is compared as well, so a status method must not hand back a text.
Result StatusOf(int status) { return {status, ""}; }

// The status of a query of the library and, on success, its buffer's text.
template <class Function>
Result Query(Function query) {
  // Null at first, so a query that fails without setting it gives the empty text, as an untouched
  // variant does on the component's side.
  char* buffer = nullptr;
  const int status = query(&buffer);
  // Copies the text into a string before FreeBuffer gives the memory back.
  Result r{status, buffer != nullptr ? buffer : ""};
  FreeBuffer(buffer);
  return r;
}

// Builds a refund dated 20250615, inside the range 20250601 to 20250630 that the refund rows ask
// for. Only the serial and bill numbers vary; the reference follows from the latter, so
// "0612000002" gives "SN0612000002".
sandbox::RefundRecord Refunded(const std::string& serialNo, const std::string& billNo) {
  sandbox::RefundRecord r;
  r.coNo = kMerchant.coNo;
  r.refundSerialNo = serialNo;
  r.billNo = billNo;
  r.refNo = "SN" + billNo;
  r.billDate = "20250612";
  r.currency = "10";
  r.refundAmount = "10.00";
  r.feeAmount = "0.06";
  r.bankAcceptDate = "20250615";
  r.bankAcceptTime = "101500";
  r.operatorNo = "9999";
  r.refundDate = "20250615";
  r.refundTime = "101500";
  r.refundDesc = kDescGbk;
  return r;
}

// The requests' commands and bodies, less the numbers each logon gets anew.
std::string Requests(const std::vector<sandbox::RecordedRequest>& requests) {
  std::string all;
  for (const auto& r : requests) {
    std::string body = r.body;
    // Masks each value up to the next '&', or to the end of the body if the field is last.
    // "ClientNo=AB&X=1" has start 0, field size 9 and end 11, so 11 - 0 - 9 = 2 characters are
    // replaced, giving "ClientNo=*&X=1". Without this, rows that log on again between the two
    // calls could never match.
    for (const std::string field : {"ClientNo=", "SerialNo="}) {
      const size_t start = body.find(field);
      if (start == std::string::npos) continue;
      const size_t end = body.find('&', start);
      body.replace(start + field.size(),
                   (end == std::string::npos ? body.size() : end) - start - field.size(), "*");
    }
    // The command and the line break keep the requests apart, so a difference in their number or
    // order shows up too.
    all += r.command + " " + body + "\n";
  }
  return all;
}

class EveryMethodTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    AddSampleOrders(*server_);
    // Three refunds, so that a page of two cannot hold them all.
    for (const char* serialNo : {"R1", "R2", "R3"})
      server_->AddRefund(Refunded(serialNo, "0612000002"));
  }

  // Calls the method by name and returns what it gave, as the library's texts.
  Result CallComponent(const MethodCase& c) {
    // Turns a row into a call by name: the arguments become variants, a query gets a reference to
    // a local variable as its last one, and what comes back is converted to GBK so that it can be
    // compared with the library's bytes.
    std::vector<com::Variant> args;
    for (const Arg& a : c.args)
      args.push_back(a.isNumber ? Int(a.number) : Str(com::FromAnsi(a.text)));
    com::Variant text;
    if (c.returns == Returns::kQuery) args.push_back(Ref(text));
    const Outcome out = Script(object_.get()).Call(c.method, std::move(args));
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns a Result.
    EXPECT_EQ(out.hr, S_OK);
    Result r;
    switch (c.returns) {
      case Returns::kStatus:
      case Returns::kQuery:
        // The short status is the method's return value here. A kStatus method shares the checks:
        // it was never given the variable, so that must still be empty.
        EXPECT_EQ(out.result.vt, VT_I2);
        r.status = out.result.iVal;
        // A failed query leaves the variable empty.
        EXPECT_EQ(text.vt, c.returns == Returns::kQuery && r.status == 0 ? VT_BSTR : VT_EMPTY);
        break;
      case Returns::kText:
        EXPECT_EQ(out.result.vt, VT_BSTR);
        break;
      case Returns::kNothing:
        EXPECT_EQ(out.result.vt, VT_EMPTY);
        break;
    }
    // At most one of these two applies: a query fills the variable and returns a short, while a
    // kText method returns the string itself.
    if (text.vt == VT_BSTR) r.text = com::ToAnsi(Text(text));
    if (out.result.vt == VT_BSTR) r.text = com::ToAnsi(Text(out.result));
    return r;
  }

  // Calls the method by name, then the library's function from the same
  // state, and compares what they sent and gave.
  void Check(const MethodCase& c) {
    // Narrows the name character by character, which is enough for the plain ASCII method names.
    const std::string method(c.method, c.method + std::char_traits<char16_t>::length(c.method));
    SCOPED_TRACE(method);
    std::vector<std::string> texts;
    // A number adds its empty text too, so a[i] in a library lambda is always the row's argument
    // i.
    for (const Arg& a : c.args) texts.push_back(a.text);

    // The order matters: prepare may send requests of its own, such as a logon or a page query,
    // and clearing afterwards keeps them out of the comparison. A row with a null command would
    // otherwise fail.
    c.prepare();
    server_->ClearRequests();
    const Result component = CallComponent(c);
    // Read before the second prepare, which would overwrite the state the component's call left.
    const int componentAfter = c.after();
    const auto componentRequests = server_->Requests();

    // The first call has used up its state: an order it settled is no longer unsettled, a page it
    // read has moved the position on. Preparing again lets the library start where the component
    // did.
    c.prepare();
    server_->ClearRequests();
    const Result library = c.library(texts);
    const int libraryAfter = c.after();
    const auto libraryRequests = server_->Requests();

    // Ties the library to the row first; the component is then measured against the library, so a
    // wrong expectation in the table can be told from a difference between the two.
    EXPECT_EQ(library.status, c.status);
    EXPECT_EQ(component.status, library.status);
    EXPECT_EQ(component.text, library.text);
    EXPECT_EQ(componentAfter, libraryAfter);
    EXPECT_EQ(Requests(componentRequests), Requests(libraryRequests));
    if (c.command == nullptr) {
      EXPECT_TRUE(componentRequests.empty());
    } else {
      // Fatal, because back() on an empty vector is undefined.
      ASSERT_FALSE(componentRequests.empty());
      // Only the last command is named in the row; the full lists were compared above.
      EXPECT_EQ(componentRequests.back().command, c.command);
    }
  }
};

TEST_F(EveryMethodTest, EachMethodSendsAndGivesWhatTheLibraryDoes) {
  // The rows share this logon and the library's state within one process, so their order counts:
  // the row that ends the logon stands near the end, and the error text is read right after the
  // failure that causes it.
  LogOn();
  const std::string host = host_;
  const std::string coNo = kMerchant.coNo;
  // Paged queries start from the first page.
  const auto firstPage = [] { PageReset(); };
  // Makes a prepare function that puts the given order on the server. The inner lambda copies the
  // pointers, which stay valid because the rows pass string literals.
  const auto unsettled = [this](const char* billNo, const char* refNo) {
    return [=] { server_->AddUnsettled({kMerchant.coNo, "20250616", "50.00", billNo, refNo}); };
  };
  // The status is dropped on purpose: when the first call is prepared, the row before has already
  // logged off, and only the state afterwards matters.
  const auto logOff = [] { Logout(); };
  // Also drops its status. A logon while one is in force is refused with 2, but leaves the session
  // logged on, which is what the row needs.
  const auto logOn = [] {
    LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str());
  };

  const std::string& keyFile = BankKeyFile();
  // The same data is signed twice: here as one message that carries its signature, below as a
  // separate signature passed beside the data.
  const std::string notification = BankKeys().SignNotification(sandbox::kSampleNotificationData);
  const std::string signature =
      sandbox::StarBase64(BankKeys().Sign(sandbox::kSampleNotificationData));

  const MethodCase kCases[] = {
      {u"exSetOptions",
       {T(host), T("")},
       Returns::kStatus,
       0,
       nullptr,
       [](auto& a) { return StatusOf(SetOptions(a[0].c_str(), "443", a[1].c_str())); }},
      {u"exQuerySettledOrder",
       {T("20250601"), T("20250630")},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) {
         // Query supplies the address b, copies the text and frees the buffer; the lambda only
         // adds the arguments.
         return Query([&](char** b) { return QuerySettledOrder(a[0].c_str(), a[1].c_str(), b); });
       }},
      {u"exQuerySettledOrderByPage",
       {T("20250601"), T("20250630"), N(2)},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) {
         // The literal 2 must match the row's N(2), as a[2] is empty for a number.
         return Query(
             [&](char** b) { return QuerySettledOrderByPage(a[0].c_str(), a[1].c_str(), 2, b); });
       },
       firstPage},
      {u"exQuerySettledOrderBySettleDate",
       {T("20250613"), T("20250613")},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) {
         return Query([&](char** b) {
           return QuerySettledOrderBySettleDate(a[0].c_str(), a[1].c_str(), b);
         });
       }},
      {u"exQuerySettledOrderBySettleDateByPage",
       {T("20250613"), T("20250613"), N(2)},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) {
         return Query([&](char** b) {
           return QuerySettledOrderBySettleDateByPage(a[0].c_str(), a[1].c_str(), 2, b);
         });
       },
       firstPage},
      {u"exQueryTransact",
       {T("20250613")},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) { return Query([&](char** b) { return QueryTransact(a[0].c_str(), b); }); }},
      {u"exQueryTransactByPage",
       {T("20250613"), N(2)},
       Returns::kQuery,
       0,
       "DirectQuerySettledOrderByPage",
       [](auto& a) {
         return Query([&](char** b) { return QueryTransactByPage(a[0].c_str(), 2, b); });
       },
       firstPage},
      {u"exQueryUnsettledOrder",
       {},
       Returns::kQuery,
       0,
       "DirectQueryUnsettledOrderByPage",
       [](auto&) { return Query([&](char** b) { return QueryUnsettledOrder(b); }); }},
      {u"exQueryUnsettledOrderByPage",
       {N(2)},
       Returns::kQuery,
       0,
       "DirectQueryUnsettledOrderByPage",
       [](auto&) { return Query([&](char** b) { return QueryUnsettledOrderByPage(2, b); }); },
       firstPage},
      {u"exQueryRefund",
       {T("20250601"), T("20250630")},
       Returns::kQuery,
       0,
       "DirectQueryRefundByDate",
       [](auto& a) {
         return Query([&](char** b) { return QueryRefund(a[0].c_str(), a[1].c_str(), b); });
       }},
      {u"exQueryRefundByPage",
       {T("20250601"), T("20250630"), N(2)},
       Returns::kQuery,
       0,
       "DirectQueryRefundByDate",
       [](auto& a) {
         return Query(
             [&](char** b) { return QueryRefundByPage(a[0].c_str(), a[1].c_str(), 2, b); });
       },
       firstPage},
      {u"exQuerySingleOrder",
       {T("20250612"), T("0612000001")},
       Returns::kQuery,
       0,
       "DirectQuerySingleOrder",
       [](auto& a) {
         return Query([&](char** b) { return QuerySingleOrder(a[0].c_str(), a[1].c_str(), b); });
       }},
      {u"exQuerySingleOrderSpecial",
       {T("20250612"), T("0612000003")},
       Returns::kQuery,
       0,
       "DirectQuerySingleOrder",
       [](auto& a) {
         return Query(
             [&](char** b) { return QuerySingleOrderSpecial(a[0].c_str(), a[1].c_str(), b); });
       }},
      // A failure, whose detail the next row reads.
      {u"exQuerySingleOrderSpecial",
       {T("20250612"), T("0699999999")},
       Returns::kQuery,
       9,
       "DirectQuerySingleOrder",
       [](auto& a) {
         // No text is expected on either side: the component's variable stays empty and Query
         // returns "". This library call is the last one before the next row, so its detail is
         // what both reads there find.
         return Query(
             [&](char** b) { return QuerySingleOrderSpecial(a[0].c_str(), a[1].c_str(), b); });
       }},
      {u"exGetLastErr",
       {N(9)},
       Returns::kText,
       0,
       nullptr,
       [](auto&) {
         // Asks for 9, the status of the row above; another row put between them could replace the
         // detail.
         return Result{0, GetLastErr(9)};
       }},
      {u"exSettleOrder",
       {T(coNo), T("0616000001"), T("TS11")},
       Returns::kStatus,
       0,
       "DirectSettleOrder",
       [](auto& a) { return StatusOf(SettleOrder(a[0].c_str(), a[1].c_str(), a[2].c_str())); },
       unsettled("0616000001", "TS11")},
      {u"exSettlePartOrder",
       {T(coNo), T("0616000002"), T("TS12"), T("9.90")},
       Returns::kStatus,
       0,
       "DirectSettlePartOrder",
       [](auto& a) {
         return StatusOf(SettlePartOrder(a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str()));
       },
       unsettled("0616000002", "TS12")},
      {u"exCancelOrder",
       {T(coNo), T("0616000003"), T("TS13")},
       Returns::kStatus,
       0,
       "DirectSettleOrder",
       [](auto& a) { return StatusOf(CancelOrder(a[0].c_str(), a[1].c_str(), a[2].c_str())); },
       unsettled("0616000003", "TS13")},
      {u"exRefundOrder",
       {T("20250612"), T("0612000001"), T("28.00"), T(kDescGbk), T(kMerchant.refundKey)},
       Returns::kStatus,
       0,
       "DirectRefund",
       [](auto& a) {
         // No prepare undoes the first refund, so the order is refunded twice: 2 x 28.00 = 56.00,
         // still within its 128.00.
         return StatusOf(
             RefundOrder(a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str()));
       }},
      {u"exCheckInfoFromBank",
       {T(keyFile), T(notification)},
       Returns::kStatus,
       0,
       nullptr,
       [](auto& a) { return StatusOf(CheckInfoFromBank(a[0].c_str(), a[1].c_str())); }},
      {u"exCheckSignatureFromBank",
       {T(keyFile), T(sandbox::kSampleNotificationData), T(signature)},
       Returns::kStatus,
       0,
       nullptr,
       [](auto& a) {
         return StatusOf(CheckSignatureFromBank(a[0].c_str(), a[1].c_str(), a[2].c_str()));
       }},
      {u"exGenMerchantCode",
       {T("k3y"), T("20250612"), T(kMerchant.branchId), T(coNo), T("0612000001"), T("128.00"),
        T(kParaGbk), T("https://shop.example/notify"), T("payer"), T("payee"), T("192.0.2.10"),
        T("goods"), T("")},
       Returns::kText,
       0,
       nullptr,
       [](auto& a) {
         // The thirteen texts are those the component's method takes; the last parameter has no
         // counterpart in the interface, so it is null here.
         char* code =
             GenMerchantCode(a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(),
                             a[5].c_str(), a[6].c_str(), a[7].c_str(), a[8].c_str(), a[9].c_str(),
                             a[10].c_str(), a[11].c_str(), a[12].c_str(), nullptr);
         // The comma expression stores the finished code in *b and yields 0, so Query treats it as
         // a successful query, copies it and frees it. A null code would give the empty text.
         return Query([&](char** b) { return *b = code, 0; });
       },
       [] { srand(1); }},  // the same salt for both codes
      // After the last page the flag is clear; a reset sets it.
      {u"exPageReset",
       {},
       Returns::kNothing,
       0,
       nullptr,
       [](auto&) {
         PageReset();
         return Result{0, ""};
       },
       [] {
         // Starting at the first page and asking for 500, the top of the allowed range 1 to 500,
         // takes in all the unsettled orders at once and clears the flag. The reset under test
         // must then turn it to 1 again, which after reads.
         PageReset();
         Query([](char** b) { return QueryUnsettledOrderByPage(500, b); });
       },
       [] { return HasNextPage(); }},
      {u"exHasNextPage",
       {},
       Returns::kStatus,
       1,
       nullptr,
       [](auto&) { return StatusOf(HasNextPage()); },
       [] {
         PageReset();
         // A page of one leaves further orders waiting, so the flag is 1, the status the row
         // expects.
         Query([](char** b) { return QueryUnsettledOrderByPage(1, b); });
       }},
      {u"exLogout",
       {},
       Returns::kStatus,
       0,
       "DirectExit",
       [](auto&) { return StatusOf(Logout()); },
       logOn},
      {u"exLoginC",
       {T(kMerchant.branchId), T(coNo), T(kMerchant.pwd)},
       Returns::kStatus,
       0,
       "DirectLogonC",
       [](auto& a) { return StatusOf(LoginC(a[0].c_str(), a[1].c_str(), a[2].c_str())); },
       logOff},
  };

  // A fatal assertion in Check leaves only that call, so the remaining rows still run.
  for (const MethodCase& c : kCases) Check(c);
}

}  // namespace
}  // namespace varnel_test
