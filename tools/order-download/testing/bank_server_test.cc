/*
 * Gives each test a payment server of its own and works out separately what a download from it
 * must contain. The suite shares one test authority; SetUp issues a certificate from it, starts
 * the server, points HALVET_SERVER at it and enters a fresh directory. The Add functions compute
 * records from their index, so the same count gives the same data, and the Expected functions read
 * those records back from the server to build the data and summary text. Totals are kept in whole
 * cents, so no rounding enters them.
 */
#include "tools/order-download/testing/bank_server_test.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "melvane.h"
#include "sandbox/testing/loopback.h"
#include "sandbox/testing/trusted_ca.h"
#include "tools/common/gbk.h"
#include "tools/order-download/login_form.h"

namespace halvet {

const sandbox::Merchant kTestMerchant = {"0755", "0000549999", "888888", "Rk7731"};

namespace {

std::unique_ptr<sandbox::TrustedTestCa> g_trust;
// Where TearDown returns to before it deletes the test's directory.
std::string g_startDir;

// Pads with zeros on the left but does not cut: 7 at width 2 gives 07, and 123 at width 2 stays
// 123.
std::string Digits(long long n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

std::string Money(long long cents) {
  // The sign is taken off first, because -5 / 100 is 0 and would lose it: -5 gives -0.05.
  const char* sign = cents < 0 ? "-" : "";
  const long long v = cents < 0 ? -cents : cents;
  return sign + std::to_string(v / 100) + "." + Digits(v % 100, 2);
}

long long Cents(const std::string& amount) {
  const size_t dot = amount.find('.');
  return std::stoll(amount.substr(0, dot)) * 100 + std::stoll(amount.substr(dot + 1));
}

std::string Join(std::initializer_list<std::string> fields) {
  std::string line;
  // The first field must not be empty, as an empty line is taken to mean that no field has been
  // added yet; later fields may be empty and keep their comma.
  for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
  return line + "\r\n";
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer text would be cut at 511 bytes; the summary lines stay well below that.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

}  // namespace

void AddSettledOrders(sandbox::PaymentServer& server, int n) {
  for (int i = 1; i <= n; ++i) {
    // Runs from 1 to 28 and starts over, so order 29 is traded on day 1 again and the day after is
    // still a valid date in March.
    const int day = (i - 1) % 28 + 1;
    // Order 1 gets 100 + 7919 = 8019 cents, written 80.19. The amounts stay between 100 and 500099
    // cents, and the LL keeps the product from overflowing an int for large counts.
    const long long cents = 100 + (i * 7919LL) % 500000;
    sandbox::SettledOrder o;
    o.coNo = kTestMerchant.coNo;
    o.tradeDate = "202403" + Digits(day, 2);
    // Every other order settled on 20240315, so that date spans pages.
    o.processDate = i % 2 == 0 ? "20240315" : "202403" + Digits(day + 1, 2);
    o.amount = Money(cents);
    o.billNo = "9" + Digits(i, 9);
    o.status = std::to_string(i % 4);
    o.cardType = "0" + std::to_string(2 + i % 3);
    // Six thousandths of the amount, rounded down to a cent: 8019 * 6 / 1000 gives 48, written
    // 0.48.
    o.fee = Money(cents * 6 / 1000);
    o.bankAcceptDate = o.tradeDate;
    o.bankAcceptTime = "1010" + Digits(i % 60, 2);
    // "会员" and a number, or nothing.
    o.merchantPara = i % 3 == 0 ? "" : "\xbb\xe1\xd4\xb1" + std::to_string(i);
    o.bankSerialNo = "9224" + Digits(i, 12);
    server.AddSettled(o);
  }
}

void AddUnsettledOrders(sandbox::PaymentServer& server, int n) {
  for (int i = 1; i <= n; ++i) {
    sandbox::UnsettledOrder o;
    o.coNo = kTestMerchant.coNo;
    o.tradeDate = "202403" + Digits((i - 1) % 28 + 1, 2);
    o.amount = Money(50 + (i * 4099LL) % 90000);
    o.billNo = "8" + Digits(i, 9);
    o.transSerialNo = "9225" + Digits(i, 12);
    server.AddUnsettled(o);
  }
}

void AddRefunds(sandbox::PaymentServer& server, int n) {
  for (int i = 1; i <= n; ++i) {
    const long long cents = 100 + (i * 3571LL) % 20000;
    sandbox::RefundRecord r;
    r.coNo = kTestMerchant.coNo;
    r.refundSerialNo = "9" + Digits(800000000 + i, 9);
    r.billNo = "9" + Digits(i, 9);
    r.refNo = "9224" + Digits(i, 12);
    r.billDate = "20240301";
    r.currency = "10";
    r.refundAmount = Money(cents);
    r.feeAmount = Money(cents * 6 / 1000);
    r.bankAcceptDate = "202403" + Digits(5 + i % 5, 2);
    r.bankAcceptTime = "1111" + Digits(i % 60, 2);
    r.operatorNo = "9999";
    r.refundDate = r.bankAcceptDate;
    r.refundTime = r.bankAcceptTime;
    // "客户退货", with a comma that passes unescaped.
    r.refundDesc = "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5," + std::to_string(i);
    server.AddRefund(r);
  }
}

ExpectedFiles ExpectedSettled(const sandbox::PaymentServer& server, bool bySettleDate,
                              bool keepSerial, const std::string& begin, const std::string& end) {
  ExpectedFiles out;
  int count[4] = {0, 0, 0, 0};
  long long sum[4] = {0, 0, 0, 0};
  long long fees = 0;
  int records = 0;
  for (const sandbox::SettledOrder& o : server.Settled()) {
    const std::string& date = bySettleDate ? o.processDate : o.tradeDate;
    // Dates are eight digits with the year first, so comparing them as strings puts them in
    // calendar order; both ends are included.
    if (date < begin || date > end) continue;
    std::string line = o.tradeDate + "," + o.processDate + "," + o.amount + "," + o.billNo + "," +
                       o.status + "," + o.cardType + "," + o.fee + ",";
    // One field by settlement date, two by trade date, so the serial number that may follow is the
    // ninth field or the tenth.
    line += bySettleDate ? o.merchantPara : o.bankAcceptDate + "," + o.bankAcceptTime;
    if (keepSerial) line += "," + o.bankSerialNo;
    out.data += line + "\r\n";
    // The status must begin with a digit from 0 to 3, as it indexes the arrays of four;
    // AddSettledOrders writes i % 4.
    const int group = o.status[0] - '0';
    ++count[group];
    sum[group] += Cents(o.amount);
    // The fees of refunded orders count as returned. Orders 1 to 3 have statuses 1, 2 and 3 and
    // fees of 48, 95 and 143 cents, so together they give 48 + 95 - 143 = 0.
    fees += group == 3 ? -Cents(o.fee) : Cents(o.fee);
    ++records;
  }
  // The settled total adds only statuses 0 and 2; cancelled and refunded orders have lines of
  // their own, and the last line counts all four groups. The text is put together in UTF-8 and
  // converted once, at the end.
  out.summary = tools::Utf8ToGbk(
      Format("全额结帐 %10d 笔,    金额 %12s\r\n", count[0], Money(sum[0]).c_str()) +
      Format("部分结帐 %10d 笔,    金额 %12s\r\n", count[2], Money(sum[2]).c_str()) +
      Format("结帐合计 %10d 笔,    金额 %12s\r\n\r\n", count[0] + count[2],
             Money(sum[0] + sum[2]).c_str()) +
      Format("撤    销 %10d 笔,    金额 %12s\r\n", count[1], Money(sum[1]).c_str()) +
      Format("退    款 %10d 笔,    金额 %12s\r\n\r\n", count[3], Money(sum[3]).c_str()) +
      Format("费用合计 %10s \r\n", Money(fees).c_str()) + Format("合    计 %10d 笔\r\n", records));
  return out;
}

ExpectedFiles ExpectedUnsettled(const sandbox::PaymentServer& server) {
  ExpectedFiles out;
  int count = 0;
  long long total = 0;
  for (const sandbox::UnsettledOrder& o : server.Unsettled()) {
    out.data += Join({o.tradeDate, o.amount, o.billNo, o.transSerialNo});
    ++count;
    total += Cents(o.amount);
  }
  out.summary = tools::Utf8ToGbk(
      Format("合    计 %10d 笔,    金额 %12s\r\n\r\n", count, Money(total).c_str()));
  return out;
}

ExpectedFiles ExpectedRefunds(const sandbox::PaymentServer& server, const std::string& begin,
                              const std::string& end) {
  ExpectedFiles out;
  int count = 0;
  long long refunds = 0, fees = 0;
  for (const sandbox::RefundRecord& r : server.Refunds()) {
    // Selects by the date of the refund, not by billDate, which AddRefunds sets to 20240301
    // throughout.
    if (r.refundDate < begin || r.refundDate > end) continue;
    out.data += Join({r.refundSerialNo, r.billNo, r.refNo, r.billDate, r.currency, r.refundAmount,
                      r.feeAmount, r.bankAcceptDate, r.bankAcceptTime, r.operatorNo, r.refundDate,
                      r.refundTime, r.refundDesc});
    ++count;
    refunds += Cents(r.refundAmount);
    fees += Cents(r.feeAmount);
  }
  // This summary is a single line without a line end, unlike the other two.
  out.summary = tools::Utf8ToGbk("共退款 " + std::to_string(count) + " 笔，退款金额共 " +
                                 Money(refunds) + "元，退回手续费 " + Money(fees) + "元");
  return out;
}

void BankServerTest::SetUpTestSuite() {
  g_trust = std::make_unique<sandbox::TrustedTestCa>("halvet-ca");
  g_startDir = std::filesystem::current_path().string();
}

void BankServerTest::TearDownTestSuite() { g_trust.reset(); }

void BankServerTest::SetUp() {
  host_ = sandbox::FreeLoopbackHost({443});
  const sandbox::Credentials creds = g_trust->ca().Issue(host_);
  server_ = std::make_unique<sandbox::PaymentServer>(creds.cert.get(), creds.key.get());
  server_->Start(host_, 443);
  server_->AddMerchant(kTestMerchant);
  serverSetting_ = std::make_unique<sandbox::EnvironmentSetting>("HALVET_SERVER", host_.c_str());

  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char dir[] = "/tmp/halvet-work-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  workDir_ = dir;
  dataDir_ = workDir_ + "/data";
  ASSERT_EQ(mkdir(dataDir_.c_str(), 0777), 0);
  ASSERT_EQ(chdir(workDir_.c_str()), 0);
}

void BankServerTest::TearDown() {
  // Done while the server still runs and HALVET_SERVER still names it, so that a request made by
  // Logout can be answered.
  Logout();
  if (server_) server_->Stop();
  serverSetting_.reset();
  if (!g_startDir.empty()) {
    // The process must leave the directory before it is removed; otherwise current_path would
    // throw in the next suite's SetUpTestSuite.
    EXPECT_EQ(chdir(g_startDir.c_str()), 0);
  }
  std::filesystem::remove_all(workDir_);
}

void BankServerTest::LogOn() {
  LoginForm form;
  form.m_strBranchNo = "0755";
  form.m_strMerchantNo = "000054";
  form.m_strPassword = "888888";
  // A failure here returns from LogOn only; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_TRUE(form.DoLogin()) << form.m_strError;
}

std::string BankServerTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Does not stop the test: an unreadable file is reported and comes back as an empty string.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace halvet
