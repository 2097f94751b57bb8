/*
 * Runs the writers that turn texts of line-feed separated fields into a comma-separated data file
 * and a summary file, and compares both files byte by byte with what is expected. The expectation
 * is either written out in a table of cases or built by a second, plainer implementation of the
 * same rules that is fed hundreds of generated texts. Settled records are also given in pages cut
 * at many places, with the same output required as for the whole text. Further tests cover file
 * names, summary headers, date padding, field and number reading, and the errors reported when a
 * disk is full or a path cannot be opened.
 */
#include "tools/order-download/download_files.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "sandbox/testing/as_user.h"
#include "tools/common/gbk.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/texts.h"

namespace halvet {
namespace {

// GBK bytes of a UTF-8 text, for expected file contents written readably.
std::string G(const std::string& utf8) { return tools::Utf8ToGbk(utf8); }

// Gives each test a directory of its own. Write uses the same two file names each time it is
// called, so the loops over cases count on OutputFile::Open starting with an empty file.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so this has to be a writable array and not a pointer
    // to a literal.
    char dir[] = "/tmp/halvet-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  // GoogleTest calls this after a failed ASSERT in the test body as well, so the directory goes in
  // that case too.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs writer on fresh files; keeps their contents in data_ and summary_.
  template <typename Writer>
  bool Write(Writer writer) {
    OutputFile data, summary;
    std::string error;
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(data.Open(dir_ + "/data.txt", nullptr, &error)) << error;
    EXPECT_TRUE(summary.Open(dir_ + "/summary.txt", nullptr, &error)) << error;
    const bool ok = writer(data, summary, &error);
    EXPECT_TRUE(error.empty()) << error;
    // Both OutputFile objects are still alive here. Read therefore sees only what the writer
    // itself brought out to the files before it returned; bytes left in a buffer until destruction
    // would be missing and fail the comparison.
    data_ = Read(dir_ + "/data.txt");
    summary_ = Read(dir_ + "/summary.txt");
    return ok;
  }

  // Binary mode keeps "\r\n" as two bytes on any platform. A file that cannot be opened reads as
  // an empty string, so it looks the same as an empty file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string dir_;
  std::string data_;
  std::string summary_;
};

// data holds the file's bytes as they stand, with G already applied to any Chinese in it, while
// summary is converted only when it is compared.
struct UnsettledCase {
  const char* name;
  std::string text;
  std::string data;
  std::string summary;  // UTF-8
};

// An unsettled record has four fields and is written only when all four end with a line feed; an
// incomplete last one is dropped without a trace in either file. A record whose third field is
// exactly ten zeros is left out of the data, the count and the total.
TEST_F(WriterTest, UnsettledRecords) {
  // The total takes the beginning of the second field that reads as a number, so "1,5" adds 1.00
  // although it is copied unchanged. 123456789.125 is exact in binary, a true tie for two
  // decimals, and is printed with the even last digit as 123456789.12.
  const UnsettledCase cases[] = {
      {"one record", "20040102\n10.50\n1234567890\n0001\n", "20040102,10.50,1234567890,0001\r\n",
       "合    计          1 笔,    金额        10.50\r\n\r\n"},
      {"ten zeros skipped", "20040102\n10.50\n0000000000\n0001\n20040103\n2.25\n9000000001\n0002\n",
       "20040103,2.25,9000000001,0002\r\n", "合    计          1 笔,    金额         2.25\r\n\r\n"},
      {"only skipped records", "20040102\n10.50\n0000000000\n0001\n", "",
       "合    计          0 笔,    金额         0.00\r\n\r\n"},
      {"six zeros written and counted", "20040102\n3.00\n000000\n0001\n",
       "20040102,3.00,000000,0001\r\n", "合    计          1 笔,    金额         3.00\r\n\r\n"},
      {"last record short of fields", "20040102\n1.00\n9000000001\n0001\n20040103\n2.00\n",
       "20040102,1.00,9000000001,0001\r\n", "合    计          1 笔,    金额         1.00\r\n\r\n"},
      {"last field without its line feed",
       "20040102\n1.00\n9000000001\n0001\n20040103\n2.00\n9000000002\n0002",
       "20040102,1.00,9000000001,0001\r\n", "合    计          1 笔,    金额         1.00\r\n\r\n"},
      {"fields longer than twenty characters written whole",
       "20040102\n1.00\n90000000019000000001900000000190000000019\n" + std::string(40, '7') + "\n",
       "20040102,1.00,90000000019000000001900000000190000000019," + std::string(40, '7') + "\r\n",
       "合    计          1 笔,    金额         1.00\r\n\r\n"},
      {"commas and GBK pass as they are", "20040102\n1,5\n" + G("订单9") + "\n0001\n",
       "20040102,1,5," + G("订单9") + ",0001\r\n",
       "合    计          1 笔,    金额         1.00\r\n\r\n"},
      {"empty text", "", "", "合    计          0 笔,    金额         0.00\r\n\r\n"},
      {"large totals", "20040102\n123456789.125\n9000000001\n0001\n",
       "20040102,123456789.125,9000000001,0001\r\n",
       "合    计          1 笔,    金额 123456789.12\r\n\r\n"},
  };
  for (const UnsettledCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      return WriteUnsettledRecords(d, s, c.text, e);
    }));
    EXPECT_EQ(data_, c.data);
    EXPECT_EQ(summary_, G(c.summary));
  }
}

// The seven summary lines of the settled-order writer, from amounts written
// out as the summary must show them.
std::string SettledSummary(int full, const char* fullSum, int part, const char* partSum,
                           const char* settledSum, int cancelled, const char* cancelledSum,
                           int refunded, const char* refundedSum, const char* fees, int records) {
  // The count of the third line is full + part, but its amount is passed in as settledSum, so a
  // case must state the sum itself: 100.00 and 30.50 go with "130.50".
  char text[1024];
  // The widths pad only ASCII numbers. Converting the finished text to GBK changes the size of the
  // Chinese words but not the padding, so the columns can be laid out here in UTF-8.
  std::snprintf(text, sizeof(text),
                "全额结帐 %10d 笔,    金额 %12s\r\n"
                "部分结帐 %10d 笔,    金额 %12s\r\n"
                "结帐合计 %10d 笔,    金额 %12s\r\n\r\n"
                "撤    销 %10d 笔,    金额 %12s\r\n"
                "退    款 %10d 笔,    金额 %12s\r\n\r\n"
                "费用合计 %10s \r\n"
                "合    计 %10d 笔\r\n",
                full, fullSum, part, partSum, full + part, settledSum, cancelled, cancelledSum,
                refunded, refundedSum, fees, records);
  return text;
}

// The two flags decide how many fields make a record: eight by settlement date without the serial,
// nine by transaction date without it, ten by transaction date with it. The expected summary is
// kept apart, in the array summaries at the same index.
struct SettledCase {
  const char* name;
  bool keepSerial;
  bool bySettleDate;
  std::string text;
  std::string data;
};

// Unlike unsettled records, settled ones are written field by field as they come. A cut last
// record stays in the data with a trailing comma, and its amount and fee count, but it is missing
// from the number of records.
TEST_F(WriterTest, SettledRecords) {
  // Nine fields by transaction date: TradeDate, ProcessDate, Amount, BillNo,
  // Status, CardType, Fee, BankAcceptDate, BankAcceptTime.
  auto rec9 = [](const char* amount, const char* status, const char* fee) {
    return std::string("20040102\n20040103\n") + amount + "\n9000000001\n" + status + "\n02\n" +
           fee + "\n20040102\n101010\n";
  };
  auto line9 = [](const char* amount, const char* status, const char* fee) {
    return std::string("20040102,20040103,") + amount + ",9000000001," + status + ",02," + fee +
           ",20040102,101010\r\n";
  };
  // Status 0 is fully settled, 1 cancelled, 2 partly settled and 3 refunded. Fees are added,
  // except that a refund's is taken off: 0.60 + 0.00 + 0.18 - 0.24 = 0.54. Status 9 belongs to no
  // group and keeps the sign of the record before it, so after a refund -2.00 - 1.00 = -3.00.
  const SettledCase cases[] = {
      {"each status in its group", false, false,
       rec9("100.00", "0", "0.60") + rec9("20.00", "1", "0.00") + rec9("30.50", "2", "0.18") +
           rec9("40.00", "3", "0.24"),
       line9("100.00", "0", "0.60") + line9("20.00", "1", "0.00") + line9("30.50", "2", "0.18") +
           line9("40.00", "3", "0.24")},
      {"refund sign carried to an unknown status", false, false,
       rec9("5.00", "3", "2.00") + rec9("6.00", "9", "1.00"),
       line9("5.00", "3", "2.00") + line9("6.00", "9", "1.00")},
      {"keep serial by transaction date: ten fields", true, false,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\n20040102\n101010\n9224010000000001\n",
       "20040102,20040103,1.00,9000000001,0,03,0.01,20040102,101010,9224010000000001\r\n"},
      {"by settlement date without serial: eight fields", false, true,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\n" + G("会员,充值") + "\n",
       "20040102,20040103,1.00,9000000001,0,03,0.01," + G("会员,充值") + "\r\n"},
      {"last field without line feed, record incomplete", false, true,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01",
       "20040102,20040103,1.00,9000000001,0,03,0.01,"},
      {"last field without line feed, record complete", false, true,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\npara",
       "20040102,20040103,1.00,9000000001,0,03,0.01,para\r\n"},
      {"empty status counts nowhere", false, true,
       "20040102\n20040103\n1.00\n9000000001\n\n03\n0.50\npara\n",
       "20040102,20040103,1.00,9000000001,,03,0.50,para\r\n"},
      {"long fields written whole", false, true,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\n" + std::string(300, 'p') + "\n",
       "20040102,20040103,1.00,9000000001,0,03,0.01," + std::string(300, 'p') + "\r\n"},
      {"a field longer than a file's buffer written whole", false, true,
       "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\n" + std::string(70000, 'p') + "\n",
       "20040102,20040103,1.00,9000000001,0,03,0.01," + std::string(70000, 'p') + "\r\n"},
  };
  // Paired with cases by position. The loop runs to the number of cases, so a case added without
  // its summary here would read past the end of this array.
  const std::string summaries[] = {
      SettledSummary(1, "100.00", 1, "30.50", "130.50", 1, "20.00", 1, "40.00", "0.54", 4),
      SettledSummary(0, "0.00", 0, "0.00", "0.00", 0, "0.00", 1, "5.00", "-3.00", 2),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 1),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 1),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 0),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 1),
      SettledSummary(0, "0.00", 0, "0.00", "0.00", 0, "0.00", 0, "0.00", "0.50", 1),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 1),
      SettledSummary(1, "1.00", 0, "0.00", "1.00", 0, "0.00", 0, "0.00", "0.01", 1),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const SettledCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      // The braces make a list of one page. The tests further down pass several pages to the same
      // parameter.
      return WriteSettledRecords(d, s, {c.text}, e, c.keepSerial, c.bySettleDate);
    }));
    EXPECT_EQ(data_, c.data);
    EXPECT_EQ(summary_, G(summaries[i]));
  }
}

TEST_F(WriterTest, SettledRecordsAcrossTheFilesBuffer) {
  // Records of many lengths, so that they end at every place of the buffer.
  std::string text, data;
  // The tail runs from 0 to 96 bytes, so the record length keeps shifting against a buffer of
  // fixed size. The amounts add up to 7998000 for the whole parts, 0 to 3999, and 2000 for the
  // halves, and 4000 fees of 0.01 make 40.00.
  for (int i = 0; i < 4000; ++i) {
    const std::string tail(static_cast<size_t>(i % 97), 'p');
    const std::string amount = std::to_string(i) + ".50";
    text += "20040102\n20040103\n" + amount + "\n9000000001\n0\n03\n0.01\n" + tail + "\n";
    data += "20040102,20040103," + amount + ",9000000001,0,03,0.01," + tail + "\r\n";
  }
  EXPECT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
    return WriteSettledRecords(d, s, {text}, e, false, true);
  }));
  EXPECT_EQ(data_, data);
  // 0.50 + 1.50 + ... + 3999.50
  EXPECT_EQ(summary_, G(SettledSummary(4000, "8000000.00", 0, "0.00", "8000000.00", 0, "0.00", 0,
                                       "0.00", "40.00", 4000)));
}

struct RefundCase {
  const char* name;
  std::string text;
  std::string data;
  std::string summary;  // UTF-8
};

// A refund record has thirteen fields, with the amount in the sixth and the fee in the seventh. An
// empty first field ends the reading: neither it nor anything after it is written or counted.
TEST_F(WriterTest, RefundRecords) {
  auto record = [](const char* serial, const char* amount, const char* fee) {
    return std::string(serial) + "\n9000000001\n9224010000000001\n20040102\n10\n" + amount + "\n" +
           fee + "\n20040105\n101010\n9999\n20040105\n101011\n" + G("客户退货") + "\n";
  };
  auto line = [](const char* serial, const char* amount, const char* fee) {
    return std::string(serial) + ",9000000001,9224010000000001,20040102,10," + amount + "," + fee +
           ",20040105,101010,9999,20040105,101011," + G("客户退货") + "\r\n";
  };
  // A record cut short is counted, and the fields it has are written with a comma after the last.
  // After a whole record of 1.00, one cut behind field 5 makes the count 2 but leaves the amount
  // at 1.00, because field 6 was never reached.
  const RefundCase cases[] = {
      {"two records", record("900000001", "10.00", "0.06") + record("900000002", "5.50", "0.03"),
       line("900000001", "10.00", "0.06") + line("900000002", "5.50", "0.03"),
       "共退款 2 笔，退款金额共 15.50元，退回手续费 0.09元"},
      {"empty first field", "\n9000000001\n", "",
       "共退款 0 笔，退款金额共 0.00元，退回手续费 0.00元"},
      {"empty first field of the second record stops",
       record("900000001", "1.00", "0.01") + "\nrest\n", line("900000001", "1.00", "0.01"),
       "共退款 1 笔，退款金额共 1.00元，退回手续费 0.01元"},
      {"second record cut after field 5",
       record("900000001", "1.00", "0.01") + "900000002\n9000000002\n9224\n20040102\n10\n",
       line("900000001", "1.00", "0.01") + "900000002,9000000002,9224,20040102,10,",
       "共退款 2 笔，退款金额共 1.00元，退回手续费 0.01元"},
      {"fields longer than 79 characters written whole",
       std::string(100, '9') +
           "\n9000000001\n9224\n20040102\n10\n1.00\n0.01\n20040105\n101010\n"
           "9999\n20040105\n101011\n" +
           std::string(200, 'd') + "\n",
       std::string(100, '9') +
           ",9000000001,9224,20040102,10,1.00,0.01,20040105,101010,9999,"
           "20040105,101011," +
           std::string(200, 'd') + "\r\n",
       "共退款 1 笔，退款金额共 1.00元，退回手续费 0.01元"},
  };
  for (const RefundCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      return WriteRefundRecords(d, s, c.text, e);
    }));
    EXPECT_EQ(data_, c.data);
    EXPECT_EQ(summary_, G(c.summary));
  }
}

// The two files as the unsettled and refund rules make them, written field
// by field and separator by separator.
struct RuleFiles {
  std::string data;
  std::string summary;
};

// The field at *pos, up to the next line feed or the end of the text; *pos
// moves past the line feed. Whether a line feed ended it goes to *ended.
std::string NextField(const std::string& text, size_t* pos, bool* ended) {
  // With *pos at the end of the text, find gives npos and substr an empty string, so the result is
  // an empty, unended field and *pos stays put. *pos never goes beyond text.size(), which substr
  // would answer with an exception.
  const size_t lf = text.find('\n', *pos);
  *ended = lf != std::string::npos;
  const size_t stop = *ended ? lf : text.size();
  std::string field = text.substr(*pos, stop - *pos);
  *pos = *ended ? lf + 1 : stop;
  return field;
}

// strtod would also take hexadecimal and infinity forms, where ReadNumber stops earlier. No field
// that AwkwardTexts makes has such a form, so the two give the same sums there.
double Number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

// Equal bytes; otherwise where they first differ, with a little of each.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  // Starts 20 bytes before the difference, with the test against 20 keeping the unsigned
  // subtraction from wrapping. from is never greater than at, and at never exceeds either size, so
  // both substr calls are valid even when one string is a beginning of the other.
  const size_t from = at < 20 ? 0 : at - 20;
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << expected.size() << ", first difference at " << at
         << ": \"" << got.substr(from, 60) << "\" against \"" << expected.substr(from, 60) << "\"";
}

// Collects a whole record before writing any of it, because the third field decides whether the
// first two are written at all, and an unended field cancels the record.
RuleFiles UnsettledByTheRules(const std::string& text) {
  RuleFiles files;
  int count = 0;
  double total = 0;
  size_t pos = 0;
  for (;;) {
    std::string field[4];
    bool ended = true;
    // Stops at the first field without a line feed. At the end of the text NextField reports just
    // that, so the check below ends the loop both after the last whole record and within a cut
    // one.
    for (int f = 0; f < 4 && ended; ++f) field[f] = NextField(text, &pos, &ended);
    if (!ended) break;
    // An exact comparison: six zeros, or ten zeros with a letter behind them, are written and
    // counted like any other field. pos is already past the record, so going on reads the next
    // one.
    if (field[2] == "0000000000") continue;
    ++count;
    total += Number(field[1]);
    for (int f = 0; f < 4; ++f) {
      files.data += field[f];
      files.data += f < 3 ? "," : "\r\n";
    }
  }
  char line[128];
  // The result is compared with summary_ without going through G, so the constants in texts must
  // already be in the encoding of the file.
  std::snprintf(line, sizeof(line), texts::kUnsettledTotal, count, total);
  files.summary = line;
  return files;
}

// Writes each field as soon as it is read, so a cut record leaves its beginning in the data. An
// empty text passes once through the outer loop, which makes the count 1 with no data.
RuleFiles RefundsByTheRules(const std::string& text) {
  RuleFiles files;
  int count = 0;
  double refunds = 0, fees = 0;
  size_t pos = 0;
  for (bool reading = true; reading;) {
    for (int f = 1; f <= 13; ++f) {
      if (pos == text.size()) break;
      bool ended;
      const std::string field = NextField(text, &pos, &ended);
      // Only the first field has this meaning. Empty fields in other places are written as nothing
      // between two commas.
      if (f == 1 && field.empty()) {
        reading = false;
        break;
      }
      if (f == 6) refunds += Number(field);
      if (f == 7) fees += Number(field);
      files.data += field;
      files.data += f < 13 ? "," : "\r\n";
    }
    if (!reading) break;
    ++count;
    // A text that ends with a record's last line feed leaves pos at its size, so no further record
    // is begun or counted.
    reading = pos != text.size();
  }
  char amounts[128];
  std::snprintf(amounts, sizeof(amounts), "%s%.2f%s%.2f%s", texts::kRefundAmount, refunds,
                texts::kRefundFee, fees, texts::kYuan);
  files.summary = texts::kRefundCount + std::to_string(count) + amounts;
  return files;
}

// Keeps a running field index instead of gathering records, since settled fields are written
// whether or not their record is completed. fieldsPerRecord must match the flags given to the
// writer: 8, 9 or 10.
RuleFiles SettledByTheRules(const std::string& text, int fieldsPerRecord) {
  RuleFiles files;
  // Indexed by the status digit, so the summary lines below take the elements in the order 0, 2, 0
  // + 2, 1, 3 and not one after another.
  int count[4] = {0, 0, 0, 0};
  double sum[4] = {0, 0, 0, 0};
  double fees = 0, amount = 0;
  int records = 0, index = 0, sign = 1;
  size_t pos = 0;
  while (pos != text.size()) {
    bool ended;
    const std::string field = NextField(text, &pos, &ended);
    files.data += field;
    if (index == 2) amount = Number(field);
    // Only the first character counts, so a generated field such as "10.50" in the status place
    // falls into group 1. With any other beginning, or an empty status, no group grows and sign
    // stays as the last known status left it, across records too.
    if (index == 4 && !field.empty() && field[0] >= '0' && field[0] <= '3') {
      const int group = field[0] - '0';
      ++count[group];
      sum[group] += amount;
      sign = group == 3 ? -1 : 1;
    }
    // The status at index 4 comes before the fee at index 6, so sign already belongs to this
    // record when its status was a known one.
    if (index == 6) fees += Number(field) * sign;
    if (++index < fieldsPerRecord) {
      files.data += ",";
    } else {
      files.data += "\r\n";
      ++records;
      index = 0;
    }
  }
  char lines[1024];
  int n = 0;
  // n is the length so far, so each call overwrites the terminating null of the one before. The
  // calls must stay in the order of the lines in the summary file.
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kFullySettled, count[0], sum[0]);
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kPartlySettled, count[2], sum[2]);
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kSettledTotal, count[0] + count[2],
                     sum[0] + sum[2]);
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kCancelled, count[1], sum[1]);
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kRefunded, count[3], sum[3]);
  n += std::snprintf(lines + n, sizeof(lines) - n, texts::kFeeTotal, fees);
  std::snprintf(lines + n, sizeof(lines) - n, texts::kRecordCount, records);
  files.summary = lines;
  return files;
}

// Texts of awkward fields: empty ones, ten and six zeros, commas, GBK,
// carriage returns, fields longer than a file's buffer, a last field with
// or without its line feed, and lengths that end records at every place of
// the buffer.
std::vector<std::string> AwkwardTexts(int emptyOneIn) {
  const std::string pool[] = {"20040102",
                              "10.50",
                              "0000000000",
                              "000000",
                              "-2.5e1",
                              "1,5",
                              G("订单"),
                              "a\rb",
                              "9224010000000001",
                              "0.01",
                              " 7",
                              "x",
                              "12.345",
                              std::string(300, 'p'),
                              "abc"};
  // The fixed seed gives the same texts on each run of one build, so a failure can be repeated.
  std::mt19937 random(20040102);
  std::vector<std::string> texts = {"", "\n", "\n\n", "x", "x\n", "1\n2\n3", "1\n2\n3\n4"};
  for (int i = 0; i < 300; ++i) {
    std::string text;
    // The first 200 texts have up to 59 fields and the last 100 up to 5999: short ones for the
    // ends of texts, long ones to run through a file's buffer many times.
    const int fields = static_cast<int>(random() % (i < 200 ? 60 : 6000));
    for (int f = 0; f < fields; ++f) {
      if (random() % static_cast<unsigned>(emptyOneIn) == 0) {
        text += '\n';
      } else if (random() % 2000 == 0) {
        text += std::string(70000, 'd') + '\n';
      } else {
        // Up to two q's vary the length, and with it the place where records meet the end of the
        // buffer. They also turn ten zeros into a field that must not be skipped, while "10.50q"
        // still reads as 10.50.
        text += pool[random() % std::size(pool)] + std::string(random() % 3, 'q') + '\n';
      }
    }
    // Each field was added with a line feed, so this takes off the last one and leaves the last
    // field unended. If that field was empty, nothing of it remains.
    if (!text.empty() && random() % 3 == 0) text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

TEST_F(WriterTest, UnsettledRecordsByteForByte) {
  for (const std::string& text : AwkwardTexts(8)) {
    // A text can be several hundred thousand bytes long, so the trace shows only its beginning.
    SCOPED_TRACE(text.substr(0, 200));
    ASSERT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      return WriteUnsettledRecords(d, s, text, e);
    }));
    const RuleFiles expected = UnsettledByTheRules(text);
    ASSERT_TRUE(SameBytes(data_, expected.data));
    ASSERT_TRUE(SameBytes(summary_, expected.summary));
  }
}

TEST_F(WriterTest, RefundRecordsByteForByte) {
  // One empty field in 400 here, against one in 8 for the other writers. An empty first field ends
  // the reading, so with 8 most texts would stop after a few records and the rest would go
  // untested.
  for (const std::string& text : AwkwardTexts(400)) {
    SCOPED_TRACE(text.substr(0, 200));
    ASSERT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      return WriteRefundRecords(d, s, text, e);
    }));
    const RuleFiles expected = RefundsByTheRules(text);
    ASSERT_TRUE(SameBytes(data_, expected.data));
    ASSERT_TRUE(SameBytes(summary_, expected.summary));
  }
}

// The text cut at the offsets, which go up and may repeat: a repeated offset,
// 0 or the text's size gives an empty page.
std::vector<std::string_view> Cut(const std::string& text, const std::vector<size_t>& offsets) {
  // The pages are views into text, which must outlive them. There is one page more than there are
  // offsets, so no offsets at all give the whole text as a single page.
  std::vector<std::string_view> pages;
  size_t from = 0;
  for (const size_t to : offsets) {
    pages.push_back(std::string_view(text).substr(from, to - from));
    from = to;
  }
  pages.push_back(std::string_view(text).substr(from));
  return pages;
}

// Offsets after every nth line feed.
std::vector<size_t> AfterLineFeeds(const std::string& text, int n) {
  std::vector<size_t> offsets;
  int seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // seen goes up only at a line feed, as && leaves the right side alone otherwise. For
    // "a\nb\nc\n" and n = 2 the only offset is 4, just behind the second line feed.
    if (text[at] == '\n' && ++seen % n == 0) offsets.push_back(at + 1);
  }
  return offsets;
}

// Offsets between every two bytes.
std::vector<size_t> EveryByte(const std::string& text) {
  std::vector<size_t> offsets;
  for (size_t at = 1; at < text.size(); ++at) offsets.push_back(at);
  return offsets;
}

struct SettledPagesCase {
  const char* name;
  std::string text;
  std::vector<size_t> offsets;
};

TEST_F(WriterTest, SettledRecordsFromPages) {
  // By settlement date without the serial number: eight fields.
  const std::string rec = "20040102\n20040103\n100.00\n9000000001\n3\n02\n0.60\npara\n";
  // The first record is a refund and the second has the unknown status 9, so the second fee is
  // taken off as well: -0.60 - 0.25 = -0.85. The total comes out right only if the sign lasts from
  // one page to the next.
  const std::string two = rec + "20040102\n20040103\n5.50\n9000000002\n9\n03\n0.25\nmore\n";
  const size_t amount = rec.find("100.00");
  // Offsets are counted from the amount "100.00", so amount + 1 and amount + 4 split it into "1",
  // "00." and "00". Put together wrongly, the pieces would change the total even where the copied
  // bytes were right.
  const SettledPagesCase cases[] = {
      {"one page", two, {}},
      {"a page a record", two, {rec.size()}},
      {"a record across two pages", two, {amount}},
      {"a record across pages of a field each", two, AfterLineFeeds(two, 1)},
      {"a field across two pages", two, {amount + 2}},
      {"a field across three pages", two, {amount + 1, amount + 4}},
      {"a line feed alone on a page", two, {amount + 6, amount + 7}},
      {"a page a byte", two, EveryByte(two)},
      {"empty pages first, among full ones and last",
       two,
       {0, 0, amount, amount, amount + 2, rec.size(), two.size(), two.size()}},
      {"the last field without its line feed, across pages",
       two.substr(0, two.size() - 1),
       {two.size() - 3}},
      {"the last record short of fields, across pages",
       two.substr(0, rec.size() + 30),
       {rec.size() + 10}},
      {"the last record short of fields, its last field unended",
       two.substr(0, rec.size() + 12),
       {rec.size() + 3, rec.size() + 10}},
      {"only empty pages", "", {0, 0}},
  };
  // What is expected comes from the whole text, so the page boundaries must leave no trace in
  // either file. A failed ASSERT_TRUE leaves only this lambda, and the remaining cases still run.
  const auto check = [&](const std::string& text, const std::vector<std::string_view>& pages) {
    ASSERT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
      return WriteSettledRecords(d, s, pages, e, false, true);
    }));
    const RuleFiles expected = SettledByTheRules(text, 8);
    EXPECT_TRUE(SameBytes(data_, expected.data));
    EXPECT_TRUE(SameBytes(summary_, expected.summary));
  };
  for (const SettledPagesCase& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, Cut(c.text, c.offsets));
  }
  {
    SCOPED_TRACE("an empty page with no bytes behind it, inside a record");
    std::vector<std::string_view> pages = Cut(two, {amount});
    // A default string_view has a null data pointer, while the empty pages from Cut point into the
    // text. The writer has to go by the size of a page and not by its address.
    pages.insert(pages.begin() + 1, std::string_view());
    check(two, pages);
  }
}

TEST_F(WriterTest, SettledRecordsFromPagesByteForByte) {
  const struct {
    bool keepSerial;
    bool bySettleDate;
    int fields;
  } layouts[] = {{false, true, 8}, {false, false, 9}, {true, false, 10}};
  std::mt19937 random(20040315);
  const std::vector<std::string> texts = AwkwardTexts(8);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    // The texts take turns with the three layouts. Settled records always have a fixed number of
    // fields, so a cut after 3 * fields line feeds falls between records, while one after 7 mostly
    // falls inside a record, as 7 divides none of 8, 9 and 10.
    const auto& layout = layouts[i % std::size(layouts)];
    // Whole pages of records; records across pages; cuts anywhere, with
    // empty pages among them; and for the shorter texts a page a byte.
    std::vector<std::vector<size_t>> cuttings = {
        {}, AfterLineFeeds(text, 3 * layout.fields), AfterLineFeeds(text, 7)};
    std::vector<size_t> anywhere;
    // Starting at 0 makes the first page empty. A step of 0 repeats an offset, as does the second
    // push_back, and either gives an empty page; at == text.size() is allowed, for one at the end.
    for (size_t at = 0; at <= text.size(); at += random() % 97) {
      anywhere.push_back(at);
      if (random() % 5 == 0) anywhere.push_back(at);
    }
    cuttings.push_back(anywhere);
    // A page a byte means as many pages as bytes, so the limit keeps the time within bounds for
    // the long texts.
    if (text.size() <= 4000) cuttings.push_back(EveryByte(text));
    const RuleFiles expected = SettledByTheRules(text, layout.fields);
    for (const std::vector<size_t>& offsets : cuttings) {
      SCOPED_TRACE(::testing::Message() << "text " << i << ", " << offsets.size() + 1
                                        << " pages: " << text.substr(0, 200));
      const std::vector<std::string_view> pages = Cut(text, offsets);
      ASSERT_TRUE(Write([&](OutputFile& d, OutputFile& s, std::string* e) {
        return WriteSettledRecords(d, s, pages, e, layout.keepSerial, layout.bySettleDate);
      }));
      ASSERT_TRUE(SameBytes(data_, expected.data));
      ASSERT_TRUE(SameBytes(summary_, expected.summary));
    }
  }
}

// The names are compared in UTF-8, without G, unlike the contents of the files.
TEST(DownloadFilesTest, NamesOfEachKind) {
  struct Case {
    int kind;
    const char* data;
    const char* summary;
  } const cases[] = {
      {kSettledByTradeDate, "/d/已结帐交易按交易日20040101_20040131.txt",
       "/d/已结帐交易按交易日汇总20040101_20040131.txt"},
      {kSettledBySettleDate, "/d/已结帐交易按结帐日20040102.txt",
       "/d/已结帐交易按结帐日汇总20040102.txt"},
      {kUnsettled, "/d/未结帐定单20040215.txt", "/d/未结帐定单汇总20040215.txt"},
      {kRefunds, "/d/退款记录20040101_20040131.txt", "/d/退款记录汇总20040101_20040131.txt"},
  };
  for (const Case& c : cases) {
    // All four dates differ, so a kind that used the wrong one would show. The two range kinds
    // take the first and second, settlement date the third and unsettled the fourth.
    const DownloadFileNames names =
        FileNames(c.kind, "/d", "20040101", "20040131", "20040102", "20040215");
    EXPECT_EQ(names.data, c.data);
    EXPECT_EQ(names.summary, c.summary);
  }
  // A directory that ends with "/" gets a second one, which the file system accepts.
  EXPECT_EQ(FileNames(kSettledBySettleDate, "/d/", "", "", "20040102", "").data,
            "/d//已结帐交易按结帐日20040102.txt");
  // Empty dates are not refused: a range kind still puts its underscore between them.
  EXPECT_EQ(FileNames(kRefunds, "/d", "", "", "", "").data, "/d/退款记录_.txt");
}

TEST_F(WriterTest, SummaryHeaders) {
  struct Case {
    int kind;
    const char* header;
  } const cases[] = {
      {kSettledByTradeDate, "支付日期在20040101 - 20040131的结帐定单统计\r\n\r\n"},
      {kSettledBySettleDate, "结帐日期为20040102的结帐定单统计\r\n\r\n"},
      {kUnsettled, "20040215的未结帐定单统计\r\n\r\n"},
      {kRefunds, "退款日期在20040101 - 20040131的统计\r\n\r\n"},
  };
  for (const Case& c : cases) {
    {
      OutputFile summary;
      std::string error;
      ASSERT_TRUE(summary.Open(dir_ + "/header.txt", nullptr, &error)) << error;
      WriteSummaryHeader(summary, c.kind, "20040101", "20040131", "20040102", "20040215");
      // Brings the header out of the file's buffer before Read opens the path; the writers, which
      // do this themselves, are not called here.
      summary.Close();
    }
    EXPECT_EQ(Read(dir_ + "/header.txt"), G(c.header));
  }
}

TEST(DownloadFilesTest, DatesArePaddedWithZeros) {
  EXPECT_EQ(ZeroPad(7, 2), "07");
  EXPECT_EQ(ZeroPad(2004, 4), "2004");
  // The width is a minimum. A number with more digits is kept whole and not cut.
  EXPECT_EQ(ZeroPad(12345, 4), "12345");
  EXPECT_EQ(FormatDate(2004, 1, 2), "20040102");
  EXPECT_EQ(FormatDate(999, 12, 31), "09991231");
  // The value depends on the clock, so only the length of the YYYYMMDD form can be checked.
  const std::string today = GetTodayString();
  EXPECT_EQ(today.size(), 8u);
}

// Ended tells whether a line feed closed the field just read, AtEnd whether any text is left. A
// writer needs both: an empty field in the middle is ended, while reading on at the end of the
// text gives an empty one that is not.
TEST(DownloadFilesTest, FieldCursorMovesPastTheLineFeed) {
  FieldCursor cursor("ab\n\ncd");
  EXPECT_EQ(cursor.ReadField(), "ab");
  EXPECT_TRUE(cursor.Ended());
  EXPECT_EQ(cursor.ReadField(), "");
  EXPECT_TRUE(cursor.Ended());
  EXPECT_FALSE(cursor.AtEnd());
  EXPECT_EQ(cursor.ReadField(), "cd");
  EXPECT_FALSE(cursor.Ended());
  EXPECT_TRUE(cursor.AtEnd());
  // At the end it stays there, with empty unended fields.
  EXPECT_EQ(cursor.ReadField(), "");
  EXPECT_FALSE(cursor.Ended());
  EXPECT_TRUE(cursor.AtEnd());

  // A line feed at the very end begins no further field. Ended and AtEnd are then both true, which
  // tells a complete last field from an unended one such as "cd" above.
  FieldCursor last("ab\n");
  EXPECT_EQ(last.ReadField(), "ab");
  EXPECT_TRUE(last.Ended());
  EXPECT_TRUE(last.AtEnd());

  // Braces, because with parentheses this line would declare a function and not a variable.
  FieldCursor empty{std::string_view()};
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_EQ(empty.ReadField(), "");
  EXPECT_FALSE(empty.Ended());
}

TEST(DownloadFilesTest, ReadNumberTakesTheLongestDecimalBeginning) {
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"10.50", 10.5}, {"  -2.5", -2.5}, {"\t+3", 3},   {"1e2", 100},  {"1.5E-1x", 0.15},
      {"1e", 1},       {"1e+", 1},       {".5", 0.5},   {"5.", 5},     {"abc", 0},
      {"", 0},         {"-", 0},         {".", 0},      {"0x10", 0},   {"inf", 0},
      {"nan", 0},      {"1,50", 1},      {"12 34", 12}, {"1e-400", 0},
  };
  // EXPECT_DOUBLE_EQ allows a difference of up to four units in the last place. The two tests that
  // follow ask for the exact value.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ReadNumber("1e400")));
  // Long mantissas and exponents take the exact conversion too.
  EXPECT_DOUBLE_EQ(ReadNumber("1234567890123456789.5"), 1234567890123456789.5);
  EXPECT_DOUBLE_EQ(ReadNumber("0.0000000000000001"), 1e-16);
  EXPECT_LT(ReadNumber("-1e400"), 0);
}

// Bit for bit, so that a sign of zero or a last bit shows.
::testing::AssertionResult SameDouble(double a, double b) {
  if (std::memcmp(&a, &b, sizeof(a)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << a << " != " << b;
}

TEST(DownloadFilesTest, ReadNumberAgreesWithTheStandardConversion) {
  // Each text with the beginning of it that the standard conversion reads as
  // a decimal number: the value of that beginning is the field's number.
  // Hexadecimal, infinity and NaN forms count only as far as they are
  // decimal.
  struct Case {
    // The whole text cannot simply be given to strtod, which would read "0x10" as 16 and "inf" as
    // infinity. The second column holds the part that counts, here "0" and nothing, and an empty
    // one converts to 0.
    const char* text;
    const char* decimal;
  } const cases[] = {
      {"10.50", "10.50"},
      {"  -2.5", "  -2.5"},
      {"\t\n\v\f\r +3", "\t\n\v\f\r +3"},
      {"+.5", "+.5"},
      {"-0", "-0"},
      {"-0.00", "-0.00"},
      {"-", ""},
      {"+-1", ""},
      {"--1", ""},
      {" - 1", ""},
      {"1 000", "1"},
      {"1,50", "1"},
      {"1.2.3", "1.2"},
      {"..5", ""},
      {"5.", "5."},
      {"1e5", "1e5"},
      {"1E+05x", "1E+05"},
      {"2.5e-3", "2.5e-3"},
      {"1e", "1"},
      {"1e+", "1"},
      {"1e-x", "1"},
      {"1ee5", "1"},
      {"1e5.5", "1e5"},
      {".e1", ""},
      {"0x10", "0"},
      {"0X1p3", "0"},
      {"-0x1A", "-0"},
      {"x10", ""},
      {"inf", ""},
      {"-infinity", ""},
      {"nan", ""},
      {"NAN(1)", ""},
      {"", ""},
      {"   ", ""},
      {"abc", ""},
      {"\xb6\xa9\xb5\xa5", ""},
      {"9007199254740993", "9007199254740993"},
      {"9007199254740993.0", "9007199254740993.0"},
      {"123456789012345.6", "123456789012345.6"},
      {"999999999999999", "999999999999999"},
      {"0.1", "0.1"},
      {"0.3", "0.3"},
      {"000000000000000000000001.25", "000000000000000000000001.25"},
      {"1.00000000000000000000000000001", "1.00000000000000000000000000001"},
      {"18446744073709551617", "18446744073709551617"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1e308", "1e308"},
      {"1.8e308", "1.8e308"},
      {"-1e400", "-1e400"},
      {"1e-400", "1e-400"},
      {"4.9e-324", "4.9e-324"},
      {"2.2250738585072011e-308", "2.2250738585072011e-308"},
      {"1e99999999999999999999", "1e99999999999999999999"},
      {"0e99999999999999999999", "0e99999999999999999999"},
  };
  // Compared by bits, so "-0x1A" must give minus zero. 9007199254740993 is 2^53 + 1, which a
  // double cannot hold; it lies halfway between two doubles and has to become 9007199254740992, as
  // strtod makes it.
  for (const Case& c : cases) {
    EXPECT_TRUE(SameDouble(ReadNumber(c.text), std::strtod(c.decimal, nullptr))) << c.text;
  }
  // A field is not a C string: what follows it does not count.
  EXPECT_TRUE(SameDouble(ReadNumber(std::string_view("12345", 2)), 12));
  // The view stops after "1.5e". The exponent has no digit within it, so the number is 1.5, and
  // reading on to the 3 in memory would give 1500.
  EXPECT_TRUE(SameDouble(ReadNumber(std::string_view("1.5e3", 4)), 1.5));
}

TEST(DownloadFilesTest, ReadNumberAgreesWithTheCLibrary) {
  char text[64];
  for (long long i = 0; i < 200000; i += 7) {
    // The multiplication spreads the amounts: i = 7 gives 733103, printed as "7331.03" and, below,
    // as "-0.000733103". The largest product is under 10^11, so the remainder leaves v as it is.
    const long long v = i * 104729 % 100000000000LL;
    std::snprintf(text, sizeof(text), "%lld.%02lld", v / 100, v % 100);
    ASSERT_EQ(ReadNumber(text), std::strtod(text, nullptr)) << text;
    std::snprintf(text, sizeof(text), "-0.%09lld", v % 1000000000);
    ASSERT_EQ(ReadNumber(text), std::strtod(text, nullptr)) << text;
  }
  // Random decimal texts: any number of digits on either side of the point,
  // with and without sign and exponent.
  std::mt19937_64 random(20040102);
  // Adds from none to most digits. None is possible on both sides of the point and in the
  // exponent, so texts such as "", "-", "." and "1e" turn up as well.
  auto digits = [&](std::string* out, int most) {
    const int n = static_cast<int>(random() % static_cast<unsigned>(most + 1));
    for (int d = 0; d < n; ++d) out->push_back(static_cast<char>('0' + random() % 10));
  };
  for (int i = 0; i < 100000; ++i) {
    std::string number;
    if (random() % 4 == 0) number += random() % 2 ? "-" : "+";
    // A third of the texts can have up to 25 digits before the point, more than a double can hold
    // exactly, and the rest at most nine. Exponents of up to three digits reach overflow and
    // underflow.
    digits(&number, i % 3 == 0 ? 25 : 9);
    if (random() % 3 != 0) {
      number += '.';
      digits(&number, i % 5 == 0 ? 25 : 4);
    }
    if (random() % 8 == 0) {
      number += random() % 2 ? "e" : "E-";
      digits(&number, 3);
    }
    // These texts hold only digits, signs, a point and an exponent letter, so strtod can be given
    // the whole text without meeting a hexadecimal or infinity form.
    ASSERT_TRUE(SameDouble(ReadNumber(number), std::strtod(number.c_str(), nullptr))) << number;
  }
}

using Writer = bool (*)(OutputFile&, OutputFile&, std::string_view, std::string*);

// Each writer with a text of one record and a text longer than a file's
// buffer, so that a full disk shows in the middle of the data as well as
// only when the file is closed.
struct WriterCase {
  const char* name;
  Writer writer;
  std::string text;
};

std::vector<WriterCase> WriterCases() {
  const std::string unsettled = "20040102\n10.50\n1234567890\n0001\n";
  const std::string settled =
      "20040102\n20040103\n1.00\n9000000001\n0\n03\n0.01\n20040102\n101010\n";
  const std::string refund =
      "900000001\n9000000001\n9224\n20040102\n10\n1.00\n0.01\n20040105\n101010\n9999\n"
      "20040105\n101011\nr\n";
  // Repeats whole records, so the long text ends with a complete record as the short one does.
  auto many = [](const std::string& record) {
    std::string text;
    while (text.size() < 200000) text += record;
    return text;
  };
  // Brings the settled writer, with its list of pages and two flags, to the signature of the other
  // two. With both flags false a record has nine fields, as in settled above. The lambda captures
  // nothing, which is what lets it become a plain function pointer.
  const Writer settledWriter = [](OutputFile& d, OutputFile& s, std::string_view t,
                                  std::string* e) {
    return WriteSettledRecords(d, s, {t}, e, false, false);
  };
  return {
      {"unsettled", WriteUnsettledRecords, unsettled},
      {"unsettled, many", WriteUnsettledRecords, many(unsettled)},
      {"settled", settledWriter, settled},
      {"settled, many", settledWriter, many(settled)},
      {"refunds", WriteRefundRecords, refund},
      {"refunds, many", WriteRefundRecords, many(refund)},
  };
}

// Runs step in a child process with a mount namespace of its own, in which
// folder is an empty file system with no room left; whether step returned
// true. What step writes elsewhere stays.
bool OnAFullFileSystem(const std::string& folder, const std::function<bool()>& step) {
  // Runs as user 0 because unshare and mount need the CAP_SYS_ADMIN capability. Without it the
  // helper returns false, and the test that uses it fails instead of being skipped.
  return sandbox::RunAsUser({0, 0, {}}, [&] {
    // A new mount namespace can still pass its mounts on to the old one where "/" is shared.
    // Making all mounts private first keeps the tmpfs from appearing outside the child.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") != 0) {
      perror("a full file system");
      return false;
    }
    // The file system's one page taken, by a file with one byte in it.
    std::ofstream(folder + "/filler") << 'x';
    // A file can still be created at this point, as that takes no data page; only its bytes find
    // no room. So an Open inside step succeeds, and the error comes from a later write or flush.
    return step();
  });
}

TEST_F(WriterTest, WriteFailuresAreReportedAndKeepTheOtherFile) {
  const std::string header = G("支付日期在20040101 - 20040131的结帐定单统计\r\n\r\n");
  const std::string full = dir_ + "/full";
  ASSERT_TRUE(std::filesystem::create_directory(full));
  for (const WriterCase& c : WriterCases()) {
    SCOPED_TRACE(c.name);
    const std::string dataPath = dir_ + "/data.txt";
    const std::string summaryPath = dir_ + "/summary.txt";
    // Files left by the case before could otherwise pass for the output of this one.
    std::filesystem::remove(dataPath);
    std::filesystem::remove(summaryPath);
    // Runs the writer with the data and the summary file at the paths given;
    // whether it reports the message expected.
    const auto failsWith = [&c](const std::string& data, const std::string& summary, bool header,
                                const std::string& expected) {
      // Called in the child process, where a GoogleTest failure would not reach the result of the
      // test. The reason goes to stderr instead, and the returned bool carries the outcome back.
      OutputFile dataFile, summaryFile;
      std::string error;
      if (!dataFile.Open(data, nullptr, &error) || !summaryFile.Open(summary, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
      if (header) {
        WriteSummaryHeader(summaryFile, kSettledByTradeDate, "20040101", "20040131", "", "");
      }
      // Both are needed: the writer must return false, and the message must name the file that
      // failed, not the other one.
      if (!c.writer(dataFile, summaryFile, c.text, &error) && error == expected) return true;
      std::fprintf(stderr, "reported \"%s\"\n", error.c_str());
      return false;
    };

    // The data file on a full disk: the summary keeps what was written to it
    // before the failure, its header; the totals of data that never arrived
    // are not written.
    const std::string fullData = full + "/data.txt";
    // Only the folder full is covered by the small file system. The summary lies beside it in
    // dir_, so it is still there to be read once the child and its mounts are gone.
    EXPECT_TRUE(OnAFullFileSystem(full, [&] {
      return failsWith(fullData, summaryPath, true, fullData + ": No space left on device");
    }));
    EXPECT_EQ(Read(summaryPath), header);

    // The summary file on a full disk: its failed flush is reported like a
    // failed write, refunds included, and the data file is whole.
    const std::string fullSummary = full + "/summary.txt";
    EXPECT_TRUE(OnAFullFileSystem(full, [&] {
      return failsWith(dataPath, fullSummary, false, fullSummary + ": No space left on device");
    }));
    // Read before the Write below, which uses the same data.txt again and would replace it. The
    // second run has room for both files and so provides the complete data to compare with.
    const std::string written = Read(dataPath);
    EXPECT_TRUE(Write(
        [&](OutputFile& d, OutputFile& s, std::string* e) { return c.writer(d, s, c.text, e); }));
    EXPECT_EQ(written, data_);
  }
}

TEST(DownloadFilesTest, ExceptionMessagesAreCut) {
  // A message of 300 characters comes back with its first 254, and a short one unchanged.
  EXPECT_EQ(GetExceptionMessage(FileError(std::string(300, 'x'))), std::string(254, 'x'));
  EXPECT_EQ(GetExceptionMessage(FileError("short")), "short");
}

TEST(DownloadFilesTest, OpeningReportsTheSystemsMessage) {
  // A missing directory makes the opening fail for root too, which missing permissions would not.
  OutputFile file;
  std::string error;
  EXPECT_FALSE(file.Open("/nonexistent-dir/x.txt", nullptr, &error));
  EXPECT_EQ(error, "/nonexistent-dir/x.txt: No such file or directory");
}

}  // namespace
}  // namespace halvet
