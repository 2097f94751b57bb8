#include "tools/order-download/download_files.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

#include "tools/order-download/download_form.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// printf in the "C" locale, so a decimal point stays a point whatever the
// user's locale says.
std::string CFormat(const char* format, ...) {
  const locale_t old = uselocale(CLocale());
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  std::vector<char> out(static_cast<size_t>(std::vsnprintf(nullptr, 0, format, args)) + 1);
  va_end(args);
  std::vsnprintf(out.data(), out.size(), format, again);
  va_end(again);
  uselocale(old);
  return std::string(out.data(), out.size() - 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the decimal digits from p on to *whole; returns where they stop.
const char* AddDigits(const char* p, const char* end, uint64_t* whole) {
  uint64_t n = *whole;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    n = n * 10 + digit;
  }
  *whole = n;
  return p;
}

// Runs a writer's body, which writes the data lines, closes the data file and
// writes the summary lines, then closes the summary file. After a failure
// both files are still closed, so that every line written before it reaches
// its file; a later failure while closing adds nothing to the one reported.
template <typename Body>
bool Guarded(OutputFile& data, OutputFile& summary, std::string* error, Body body) {
  try {
    body();
    summary.Close();
    return true;
  } catch (const FileError& e) {
    *error = GetExceptionMessage(e);
  } catch (const std::exception&) {
    *error = texts::kUnknownException;
  }
  for (OutputFile* file : {&data, &summary}) {
    try {
      file->Close();
    } catch (const FileError&) {
    }
  }
  return false;
}

// The settled-order writer over the pages in order. The pages are read where
// they lie; only a record that one page leaves unfinished is gathered, from
// its start to the line feed in a later page that finishes it, and written
// from there, so that the files are those of the pages joined.
class SettledRecords {
 public:
  SettledRecords(OutputFile& data, bool keepSerial, bool bySettleDate)
      : data_(data), keepSerial_(keepSerial), bySettleDate_(bySettleDate) {}

  // Writes the records that end in page, the one left unfinished before it
  // first, and keeps the start of a record that page leaves unfinished.
  void AddPage(std::string_view page) {
    // Adds nothing; it may have no bytes behind it at all.
    if (page.empty()) return;
    if (!unfinished_.empty()) {
      // The unfinished record ends with the page's first line feeds that it
      // still lacks; a page without enough of them is all part of it.
      size_t at = 0;
      while (unfinishedEnded_ < FieldsPerRecord()) {
        const void* lf = std::memchr(page.data() + at, '\n', page.size() - at);
        if (lf == nullptr) {
          unfinished_.append(page);
          return;
        }
        at = static_cast<size_t>(static_cast<const char*>(lf) - page.data()) + 1;
        ++unfinishedEnded_;
      }
      unfinished_.append(page.substr(0, at));
      Write<false>(unfinished_);
      page.remove_prefix(at);
    }
    const std::string_view rest = page.substr(Write<false>(page));
    unfinished_.assign(rest);
    unfinishedEnded_ = static_cast<int>(std::count(rest.begin(), rest.end(), '\n'));
  }

  // Writes what the last page left unfinished as it is, closes the data file
  // and writes the summary lines.
  void Finish(OutputFile& summary) {
    Write<true>(unfinished_);
    data_.Close();
    const Totals& t = totals_;
    summary.Write(CFormat(texts::kFullySettled, t.count[0], t.sum[0]));
    summary.Write(CFormat(texts::kPartlySettled, t.count[2], t.sum[2]));
    summary.Write(CFormat(texts::kSettledTotal, t.count[0] + t.count[2], t.sum[0] + t.sum[2]));
    summary.Write(CFormat(texts::kCancelled, t.count[1], t.sum[1]));
    summary.Write(CFormat(texts::kRefunded, t.count[3], t.sum[3]));
    summary.Write(CFormat(texts::kFeeTotal, t.fees));
    summary.Write(CFormat(texts::kRecordCount, t.records));
  }

 private:
  // Worked out where it is used, so that the compiler sees it is 8 to 10.
  int FieldsPerRecord() const { return (bySettleDate_ ? 8 : 9) + (keepSerial_ ? 1 : 0); }

  // Writes the records of text. Unless text is the last, a record that it
  // does not finish is left unwritten; returns where that record starts, or
  // the text's size.
  template <bool kLast>
  size_t Write(std::string_view text) {
    // Members in locals while the records go by: across the calls between
    // them the compiler would load and store each member again.
    OutputFile& data = data_;
    const int fieldsPerRecord = FieldsPerRecord();
    Totals t = totals_;
    size_t unfinished = text.size();
    FieldCursor cursor(text);
    // Outside the loop, so that a record does not pay for clearing it.
    std::string_view field[10];
    // A record at a time: its fields are found, the three that count are
    // read, and the record is copied with its line feeds turned into commas.
    // The last field may lack its line feed; a record cut short by the end
    // of the last text ends with a comma.
    while (!cursor.AtEnd()) {
      int fields = 0;
      while (fields < fieldsPerRecord && !cursor.AtEnd()) field[fields++] = cursor.ReadField();
      // Only the end of the text can leave a record unfinished: short of
      // fields, or with its last field not yet ended.
      if (!kLast && cursor.AtEnd() && (fields < fieldsPerRecord || !cursor.Ended())) {
        unfinished = static_cast<size_t>(field[0].data() - text.data());
        break;
      }
      const double amount = fields > 2 ? ReadNumber(field[2]) : 0;
      if (fields > 4) {
        const char s = field[4].empty() ? '\0' : field[4][0];
        if (s >= '0' && s <= '3') {
          const int group = s - '0';
          ++t.count[group];
          t.sum[group] += amount;
          t.sign = group == 3 ? -1 : 1;
        }
      }
      if (fields > 6) t.fees += ReadNumber(field[6]) * t.sign;
      data.WriteJoined(field, static_cast<size_t>(fields), ',');
      if (fields == fieldsPerRecord) {
        data.Write("\r\n");
        ++t.records;
      } else {
        data.Write(',');
      }
    }
    totals_ = t;
    return unfinished;
  }

  // Counts and sums by status '0' settled, '1' cancelled, '2' partly
  // settled, '3' refunded.
  struct Totals {
    int count[4] = {0, 0, 0, 0};
    double sum[4] = {0, 0, 0, 0};
    double fees = 0;
    int records = 0;
    // The sign belongs to the writer: a record of another status keeps the
    // sign of the record before it.
    int sign = 1;
  };

  OutputFile& data_;
  const bool keepSerial_;
  const bool bySettleDate_;
  Totals totals_;
  // The bytes of a record that the pages so far leave unfinished, and how
  // many of its fields a line feed has ended.
  std::string unfinished_;
  int unfinishedEnded_ = 0;
};

}  // namespace

std::string ZeroPad(int n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string FormatDate(int year, int month, int day) {
  return ZeroPad(year, 4) + ZeroPad(month, 2) + ZeroPad(day, 2);
}

std::string GetTodayString() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

DownloadFileNames FileNames(int kind, const std::string& dir, const std::string& begin,
                            const std::string& end, const std::string& settle,
                            const std::string& today) {
  const std::string range = begin + "_" + end;
  switch (kind) {
    case kSettledByTradeDate:
      return {dir + texts::kTradeDateData + range + ".txt",
              dir + texts::kTradeDateSummary + range + ".txt"};
    case kSettledBySettleDate:
      return {dir + texts::kSettleDateData + settle + ".txt",
              dir + texts::kSettleDateSummary + settle + ".txt"};
    case kUnsettled:
      return {dir + texts::kUnsettledData + today + ".txt",
              dir + texts::kUnsettledSummary + today + ".txt"};
    case kRefunds:
      return {dir + texts::kRefundData + range + ".txt",
              dir + texts::kRefundSummary + range + ".txt"};
    default:
      return {};
  }
}

void WriteSummaryHeader(OutputFile& summary, int kind, const std::string& begin,
                        const std::string& end, const std::string& settle,
                        const std::string& today) {
  switch (kind) {
    case kSettledByTradeDate:
      summary.Write(CFormat(texts::kTradeDateHeader, begin.c_str(), end.c_str()));
      break;
    case kSettledBySettleDate:
      summary.Write(CFormat(texts::kSettleDateHeader, settle.c_str()));
      break;
    case kUnsettled:
      summary.Write(CFormat(texts::kUnsettledHeader, today.c_str()));
      break;
    case kRefunds:
      summary.Write(texts::kRefundHeaderBegin);
      summary.Write(begin);
      summary.Write(texts::kRefundHeaderDash);
      summary.Write(end);
      summary.Write(texts::kRefundHeaderEnd);
      break;
    default:
      break;
  }
}

double ReadNumber(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const mantissa = p;
  // The digits are read as one integer on the way, for the common short
  // amount; past 19 digits it wraps, but then the exact conversion decides.
  uint64_t whole = 0;
  p = AddDigits(p, end, &whole);
  size_t digits = static_cast<size_t>(p - mantissa);
  size_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const point = ++p;
    p = AddDigits(p, end, &whole);
    fraction = static_cast<size_t>(p - point);
    digits += fraction;
  }
  if (digits == 0) return 0;
  const char* stop = p;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != end && (*q == '+' || *q == '-')) ++q;
    if (q != end && IsDigit(*q)) {
      while (q != end && IsDigit(*q)) ++q;
      stop = q;
    }
  }
  double value;
  if (stop == p && digits <= 15) {
    // Both numbers are exact doubles, so one division rounds correctly.
    static const double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    value = static_cast<double>(whole) / kPowers[fraction];
  } else {
    // from_chars takes no '+' and sees only the decimal form checked above.
    const std::from_chars_result r = std::from_chars(mantissa, stop, value);
    if (r.ec == std::errc::result_out_of_range) {
      // Out of range: the C library decides between HUGE_VAL and 0.
      const std::string span(mantissa, stop);
      value = strtod_l(span.c_str(), nullptr, CLocale());
    }
  }
  return negative ? -value : value;
}

std::string GetExceptionMessage(const FileError& e) { return std::string(e.what()).substr(0, 254); }

bool WriteUnsettledRecords(OutputFile& data, OutputFile& summary, std::string_view text,
                           std::string* error) {
  return Guarded(data, summary, error, [&] {
    int count = 0;
    double total = 0;
    FieldCursor cursor(text);
    std::string_view field[4];
    for (;;) {
      // A record needs all four fields, each ended by a line feed.
      bool complete = true;
      for (std::string_view& f : field) {
        f = cursor.ReadField();
        if (!cursor.Ended()) {
          complete = false;
          break;
        }
      }
      if (!complete) break;
      if (field[2] == "0000000000") continue;
      ++count;
      total += ReadNumber(field[1]);
      data.WriteJoined(field, 4, ',');
      data.Write("\r\n");
    }
    data.Close();
    summary.Write(CFormat(texts::kUnsettledTotal, count, total));
  });
}

bool WriteSettledRecords(OutputFile& data, OutputFile& summary,
                         const std::vector<std::string_view>& pages, std::string* error,
                         bool keepSerial, bool bySettleDate) {
  return Guarded(data, summary, error, [&] {
    SettledRecords records(data, keepSerial, bySettleDate);
    for (const std::string_view page : pages) records.AddPage(page);
    records.Finish(summary);
  });
}

bool WriteRefundRecords(OutputFile& data, OutputFile& summary, std::string_view text,
                        std::string* error) {
  return Guarded(data, summary, error, [&] {
    constexpr int kFields = 13;
    int count = 0;
    double refunds = 0;
    double fees = 0;
    FieldCursor cursor(text);
    std::string_view field[kFields];
    for (;;) {
      int fields = 0;
      while (fields < kFields && !cursor.AtEnd()) field[fields++] = cursor.ReadField();
      // An empty first field stops the reading before anything of its record
      // is written.
      if (fields > 0 && field[0].empty()) break;
      if (fields > 5) refunds += ReadNumber(field[5]);
      if (fields > 6) fees += ReadNumber(field[6]);
      // One copy of the record; a record cut short by the end of the text
      // ends with a comma and counts too.
      data.WriteJoined(field, static_cast<size_t>(fields), ',');
      if (fields == kFields) {
        data.Write("\r\n");
      } else if (fields > 0) {
        data.Write(',');
      }
      ++count;
      if (cursor.AtEnd()) break;
    }
    data.Close();
    summary.Write(texts::kRefundCount);
    summary.Write(std::to_string(count));
    summary.Write(texts::kRefundAmount);
    summary.Write(CFormat("%.2f", refunds));
    summary.Write(texts::kRefundFee);
    summary.Write(CFormat("%.2f", fees));
    summary.Write(texts::kYuan);
  });
}

}  // namespace halvet
