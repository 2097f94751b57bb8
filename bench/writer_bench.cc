// The download tool's writers on 1,000,000 records each (settled orders by
// transaction date and by settlement date, unsettled orders, refunds), side
// by side with plain hand-written references that split and format the same
// records into the same two files; the settled-order writer takes its text
// as the pages of 400 records that a paged download brings. Rounds alternate
// which of the two goes first; the files of both are checked byte for byte
// after every round, outside the timing.
//
//   halvet_writer_bench [--dir D] [--records N] [--rounds R] [--kind K]
//                       [--only writer|reference|text]
//
// D defaults to /dev/shm, so that the disk does not set the pace. K is one of
// trade-date, settle-date, unsettled, refunds; all four without it. --only
// runs one side of kind K once, for counting instructions under callgrind;
// "text" only builds the records, whose count is then taken off the others.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/median.h"
#include "sandbox/testing/command_line.h"
#include "tools/order-download/download_files.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/download_task.h"
#include "tools/order-download/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kBegin[] = "20240301";
constexpr char kEnd[] = "20240331";
constexpr char kToday[] = "20240401";

// Records as the library hands them out, one field per line.

// Settled orders, ten fields a record by transaction date (with the serial
// number kept), eight by settlement date (without it).
std::string SettledText(int records, bool bySettleDate) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 90);
  char line[160];
  for (int i = 0; i < records; ++i) {
    const long long cents = 100 + (i * 7919LL) % 500000;
    const int n = std::snprintf(
        line, sizeof(line), "202403%02d\n202403%02d\n%lld.%02lld\n9%09d\n%d\n0%d\n%lld.%02lld\n",
        i % 28 + 1, i % 28 + 2, cents / 100, cents % 100, i, i % 4, 2 + i % 3,
        cents * 6 / 1000 / 100, cents * 6 / 1000 % 100);
    text.append(line, static_cast<size_t>(n));
    const int m = bySettleDate
                      ? std::snprintf(line, sizeof(line), "member%d\n", i % 1000)
                      : std::snprintf(line, sizeof(line), "202403%02d\n1010%02d\n9224%012d\n",
                                      i % 28 + 1, i % 60, i);
    text.append(line, static_cast<size_t>(m));
  }
  return text;
}

// Unsettled orders, four fields a record; one in fifty has the BillNo of ten
// '0' that is skipped.
std::string UnsettledText(int records) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 40);
  char line[160];
  for (int i = 0; i < records; ++i) {
    const long long cents = 100 + (i * 7919LL) % 500000;
    const int n =
        std::snprintf(line, sizeof(line), "202403%02d\n%lld.%02lld\n%010d\n%06d\n", i % 28 + 1,
                      cents / 100, cents % 100, i % 50 == 0 ? 0 : 9 + i, i % 1000000);
    text.append(line, static_cast<size_t>(n));
  }
  return text;
}

// Refund records, thirteen fields a record.
std::string RefundText(int records) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 130);
  char line[256];
  for (int i = 0; i < records; ++i) {
    const long long cents = 100 + (i * 7919LL) % 500000;
    const int n = std::snprintf(
        line, sizeof(line),
        "9%08d\n9%09d\n9224%012d\n202402%02d\n10\n%lld.%02lld\n%lld.%02lld\n202403%02d\n1010%02d\n"
        "%04d\n202403%02d\n1011%02d\n\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5%d\n",
        i, i, i, i % 28 + 1, cents / 100, cents % 100, cents * 6 / 1000 / 100,
        cents * 6 / 1000 % 100, i % 28 + 1, i % 60, i % 10000, i % 28 + 1, i % 60, i % 10);
    text.append(line, static_cast<size_t>(n));
  }
  return text;
}

// The text cut into the pages of a paged download, where a page of
// records of fieldsPerRecord fields ends.
std::vector<std::string_view> Pages(const std::string& text, int fieldsPerRecord) {
  std::vector<std::string_view> pages;
  const size_t fieldsPerPage = static_cast<size_t>(fieldsPerRecord) * halvet::kPageSize;
  size_t start = 0, fields = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && ++fields % fieldsPerPage == 0) {
      pages.emplace_back(text.data() + start, at + 1 - start);
      start = at + 1;
    }
  }
  if (start < text.size()) pages.emplace_back(text.data() + start, text.size() - start);
  return pages;
}

// The products: the worker's steps for each kind of download; the settled
// kinds take the text as its pages.
bool RunWriter(int kind, bool keepSerial, const std::string& text,
               const std::vector<std::string_view>& pages, const std::string& data,
               const std::string& summary) {
  halvet::OutputFile d, s;
  std::string error;
  if (!d.Open(data, nullptr, &error) || !s.Open(summary, nullptr, &error)) {
    std::fprintf(stderr, "writer failed: %s\n", error.c_str());
    return false;
  }
  halvet::WriteSummaryHeader(s, kind, kBegin, kEnd, kEnd, kToday);
  bool ok = false;
  switch (kind) {
    case halvet::kSettledByTradeDate:
    case halvet::kSettledBySettleDate:
      ok = halvet::WriteSettledRecords(d, s, pages, &error, keepSerial,
                                       kind == halvet::kSettledBySettleDate);
      break;
    case halvet::kUnsettled:
      ok = halvet::WriteUnsettledRecords(d, s, text, &error);
      break;
    case halvet::kRefunds:
      ok = halvet::WriteRefundRecords(d, s, text, &error);
      break;
  }
  if (!ok) std::fprintf(stderr, "writer failed: %s\n", error.c_str());
  return ok;
}

// The references' files, written through a buffer of the size the writers' have.
class PlainFile {
 public:
  explicit PlainFile(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
  ~PlainFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0 && ok_; }
  void Put(const char* p, size_t n) {
    if (used_ + n > sizeof(buffer_)) Flush();
    if (n > sizeof(buffer_)) {
      Out(p, n);
      return;
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
  }
  // Room for n bytes in the buffer, flushing first when needed; nullptr when
  // n is more than the buffer holds.
  char* Room(size_t n) {
    if (used_ + n > sizeof(buffer_)) Flush();
    if (n > sizeof(buffer_)) return nullptr;
    used_ += n;
    return buffer_ + used_ - n;
  }
  void Line(const char* format, int count, double amount) {
    char line[256];
    Put(line, static_cast<size_t>(std::snprintf(line, sizeof(line), format, count, amount)));
  }
  void Line(const char* format, double amount) {
    char line[256];
    Put(line, static_cast<size_t>(std::snprintf(line, sizeof(line), format, amount)));
  }
  bool Close() {
    Flush();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return ok_ && closed;
  }

 private:
  void Flush() {
    Out(buffer_, used_);
    used_ = 0;
  }
  void Out(const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w <= 0) {
        ok_ = false;
        return;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
  }

  int fd_;
  bool ok_ = true;
  size_t used_ = 0;
  char buffer_[1 << 16];
};

// Amounts as the server sends them, digits with a decimal point, read exactly:
// an integer of at most 15 digits over a power of ten is one correctly
// rounded division. Anything else goes to strtod.
double Number(const char* p, const char* end) {
  static const double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  long long whole = 0;
  int digits = 0, fraction = -1;
  for (const char* q = p; q < end; ++q) {
    if (*q >= '0' && *q <= '9') {
      whole = whole * 10 + (*q - '0');
      ++digits;
      if (fraction >= 0) ++fraction;
    } else if (*q == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return std::strtod(std::string(p, end).c_str(), nullptr);
    }
  }
  if (digits == 0 || digits > 15) return std::strtod(std::string(p, end).c_str(), nullptr);
  return static_cast<double>(whole) / kPowers[fraction < 0 ? 0 : fraction];
}

// A record's fields, found with memchr from p on: at most `most` of them,
// ends[i] where field i stops, the text's end for a last field without its
// line feed. Returns how many were found and moves p past the last line feed.
int Split(const char*& p, const char* end, int most, const char** ends) {
  int fields = 0;
  while (fields < most && p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    ends[fields++] = lf == nullptr ? end : lf;
    p = lf == nullptr ? end : lf + 1;
  }
  return fields;
}

// One copy of the fields from begin on, then a comma where each line feed
// was.
void PutJoined(PlainFile& file, const char* begin, const char* const* ends, int fields) {
  if (fields == 0) return;
  const size_t size = static_cast<size_t>(ends[fields - 1] - begin);
  if (char* out = file.Room(size)) {
    std::memcpy(out, begin, size);
    for (int i = 0; i + 1 < fields; ++i) out[ends[i] - begin] = ',';
  } else {
    std::string record(begin, size);
    for (int i = 0; i + 1 < fields; ++i) record[ends[i] - begin] = ',';
    file.Put(record.data(), record.size());
  }
}

void PutFormatted(PlainFile& file, const char* format, const char* a, const char* b = "") {
  char line[256];
  file.Put(line, static_cast<size_t>(std::snprintf(line, sizeof(line), format, a, b)));
}

bool SettledReference(bool bySettleDate, bool keepSerial, const std::string& text,
                      const std::string& dataPath, const std::string& summaryPath) {
  PlainFile data(dataPath), summary(summaryPath);
  if (!data.ok() || !summary.ok()) return false;
  if (bySettleDate) {
    PutFormatted(summary, halvet::texts::kSettleDateHeader, kEnd);
  } else {
    PutFormatted(summary, halvet::texts::kTradeDateHeader, kBegin, kEnd);
  }
  const int kFields = (bySettleDate ? 8 : 9) + (keepSerial ? 1 : 0);
  int count[4] = {0, 0, 0, 0};
  double sum[4] = {0, 0, 0, 0};
  double fees = 0;
  int records = 0, sign = 1;
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* ends[10];
  while (p < end) {
    const char* begin = p;
    const int fields = Split(p, end, kFields, ends);
    auto start = [&](int i) { return i == 0 ? begin : ends[i - 1] + 1; };
    const double amount = fields > 2 ? Number(start(2), ends[2]) : 0;
    if (fields > 4 && start(4) < ends[4] && *start(4) >= '0' && *start(4) <= '3') {
      const int group = *start(4) - '0';
      ++count[group];
      sum[group] += amount;
      sign = group == 3 ? -1 : 1;
    }
    if (fields > 6) fees += Number(start(6), ends[6]) * sign;
    PutJoined(data, begin, ends, fields);
    if (fields == kFields) {
      data.Put("\r\n", 2);
      ++records;
    } else {
      data.Put(",", 1);
    }
  }
  summary.Line(halvet::texts::kFullySettled, count[0], sum[0]);
  summary.Line(halvet::texts::kPartlySettled, count[2], sum[2]);
  summary.Line(halvet::texts::kSettledTotal, count[0] + count[2], sum[0] + sum[2]);
  summary.Line(halvet::texts::kCancelled, count[1], sum[1]);
  summary.Line(halvet::texts::kRefunded, count[3], sum[3]);
  summary.Line(halvet::texts::kFeeTotal, fees);
  char last[128];
  summary.Put(last, static_cast<size_t>(
                        std::snprintf(last, sizeof(last), halvet::texts::kRecordCount, records)));
  return data.Close() && summary.Close();
}

bool UnsettledReference(const std::string& text, const std::string& dataPath,
                        const std::string& summaryPath) {
  PlainFile data(dataPath), summary(summaryPath);
  if (!data.ok() || !summary.ok()) return false;
  PutFormatted(summary, halvet::texts::kUnsettledHeader, kToday);
  int count = 0;
  double total = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* ends[4];
  while (p < end) {
    const char* begin = p;
    // A record needs all four fields, each ended by a line feed.
    if (Split(p, end, 4, ends) < 4 || ends[3] == end) break;
    if (ends[2] - ends[1] == 11 && std::memcmp(ends[1] + 1, "0000000000", 10) == 0) continue;
    ++count;
    total += Number(ends[0] + 1, ends[1]);
    PutJoined(data, begin, ends, 4);
    data.Put("\r\n", 2);
  }
  summary.Line(halvet::texts::kUnsettledTotal, count, total);
  return data.Close() && summary.Close();
}

bool RefundReference(const std::string& text, const std::string& dataPath,
                     const std::string& summaryPath) {
  PlainFile data(dataPath), summary(summaryPath);
  if (!data.ok() || !summary.ok()) return false;
  char header[256];
  summary.Put(header, static_cast<size_t>(std::snprintf(header, sizeof(header), "%s%s - %s%s",
                                                        halvet::texts::kRefundHeaderBegin, kBegin,
                                                        kEnd, halvet::texts::kRefundHeaderEnd)));
  const int kFields = 13;
  int count = 0;
  double refunds = 0, fees = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* ends[kFields];
  do {
    const char* begin = p;
    const int fields = Split(p, end, kFields, ends);
    if (fields > 0 && ends[0] == begin) break;
    if (fields > 5) refunds += Number(ends[4] + 1, ends[5]);
    if (fields > 6) fees += Number(ends[5] + 1, ends[6]);
    PutJoined(data, begin, ends, fields);
    if (fields == kFields) {
      data.Put("\r\n", 2);
    } else if (fields > 0) {
      data.Put(",", 1);
    }
    ++count;
  } while (p < end);
  char line[256];
  summary.Put(line, static_cast<size_t>(std::snprintf(
                        line, sizeof(line), "%s%d%s%.2f%s%.2f%s", halvet::texts::kRefundCount,
                        count, halvet::texts::kRefundAmount, refunds, halvet::texts::kRefundFee,
                        fees, halvet::texts::kYuan)));
  return data.Close() && summary.Close();
}

// One kind of download: its records, its writer and its reference.
struct Kind {
  const char* name;
  const char* title;
  int kind;
  bool keepSerial;
  int pageFields;  // fields a record of a paged kind, else 0
  std::string (*text)(int records);
  bool (*reference)(const std::string& text, const std::string& data, const std::string& summary);
};

const Kind kKinds[] = {
    {"trade-date", "settled orders by transaction date, serial number kept",
     halvet::kSettledByTradeDate, true, 10, [](int n) { return SettledText(n, false); },
     [](const std::string& t, const std::string& d, const std::string& s) {
       return SettledReference(false, true, t, d, s);
     }},
    {"settle-date", "settled orders by settlement date", halvet::kSettledBySettleDate, false, 8,
     [](int n) { return SettledText(n, true); },
     [](const std::string& t, const std::string& d, const std::string& s) {
       return SettledReference(true, false, t, d, s);
     }},
    {"unsettled", "unsettled orders", halvet::kUnsettled, false, 0, UnsettledText,
     UnsettledReference},
    {"refunds", "refund records", halvet::kRefunds, false, 0, RefundText, RefundReference},
};

// The text of a paged kind cut into its pages; none for the other kinds.
std::vector<std::string_view> PagesOf(const Kind& k, const std::string& text) {
  return k.pageFields > 0 ? Pages(text, k.pageFields) : std::vector<std::string_view>();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the kind's writer and reference in paired rounds and prints their
// medians and ratio. False when either fails or their files differ.
bool Compare(const Kind& k, const std::string& dir, const std::string& where, int records,
             int rounds) {
  const std::string data = dir + "/data.txt", summary = dir + "/summary.txt";
  const std::string refData = dir + "/ref-data.txt", refSummary = dir + "/ref-summary.txt";
  const std::string text = k.text(records);
  const std::vector<std::string_view> pages = PagesOf(k, text);
  const auto writer = [&] { return RunWriter(k.kind, k.keepSerial, text, pages, data, summary); };
  const auto reference = [&] { return k.reference(text, refData, refSummary); };
  auto timed = [](auto run) {
    const Clock::time_point start = Clock::now();
    const bool ok = run();
    return ok ? Seconds(Clock::now() - start) : -1.0;
  };
  std::vector<double> w, r, ratio;
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& path : {data, summary, refData, refSummary}) {
      std::filesystem::remove(path);
    }
    double a, b;
    if (round % 2 == 0) {
      a = timed(writer);
      b = timed(reference);
    } else {
      b = timed(reference);
      a = timed(writer);
    }
    if (a < 0 || b < 0) return false;
    if (Slurp(data) != Slurp(refData) || Slurp(summary) != Slurp(refSummary)) {
      std::fprintf(stderr, "%s: the writer's files differ from the reference's\n", k.name);
      return false;
    }
    w.push_back(a);
    r.push_back(b);
    ratio.push_back(a / b);
  }
  const size_t bytes = Slurp(data).size() + Slurp(summary).size();
  std::printf("%s (%s): %d records, %zu bytes out, %d paired rounds in %s\n", k.name, k.title,
              records, bytes, rounds, where.c_str());
  std::printf("  writer:     median %7.3f s  best %7.3f s\n", bench::Median(w),
              *std::min_element(w.begin(), w.end()));
  std::printf("  reference:  median %7.3f s  best %7.3f s\n", bench::Median(r),
              *std::min_element(r.begin(), r.end()));
  std::printf("  ratio:      median %7.2f  (%.2f to %.2f)\n", bench::Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "halvet_writer_bench",
      "Usage: halvet_writer_bench [--dir DIR] [--records N] [--rounds R] [--kind KIND]\n"
      "                           [--only writer|reference|text]\n"
      "Times the download tool's writers beside plain references that write the same\n"
      "files, and prints the median ratio of paired rounds.\n"
      "  --dir DIR      where the files are written (default /dev/shm, else /tmp)\n"
      "  --records N    records of each kind (default 1000000)\n"
      "  --rounds R     paired rounds (default 11)\n"
      "  --kind KIND    trade-date, settle-date, unsettled or refunds (default all four)\n"
      "  --only SIDE    with --kind: the writer or the reference once, or only the\n"
      "                 records' text, for callgrind\n"
      "  --help         this text\n");
  std::optional<std::string> dirOption, recordsOption, roundsOption, kindOption, onlyOption;
  if (const auto end = commandLine.Read(argc, argv,
                                        {{"dir", &dirOption},
                                         {"records", &recordsOption},
                                         {"rounds", &roundsOption},
                                         {"kind", &kindOption},
                                         {"only", &onlyOption}})) {
    return *end;
  }
  const std::string where =
      dirOption.value_or(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  constexpr int kMost = std::numeric_limits<int>::max();
  int records = 1000000;
  int rounds = 11;
  if ((recordsOption && !commandLine.Number("--records", *recordsOption, 1, kMost, &records)) ||
      (roundsOption && !commandLine.Number("--rounds", *roundsOption, 1, kMost, &rounds))) {
    return 2;
  }
  std::vector<const Kind*> kinds;
  for (const Kind& k : kKinds) {
    if (!kindOption || *kindOption == k.name) kinds.push_back(&k);
  }
  if (kinds.empty()) return commandLine.Wrong("unknown kind " + *kindOption);
  const std::string only = onlyOption.value_or("");
  if (onlyOption && only != "writer" && only != "reference" && only != "text") {
    return commandLine.Wrong("unknown side " + only);
  }
  if (onlyOption && !kindOption) return commandLine.Wrong("--only needs --kind");
  std::string dir = where + "/halvet-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }

  bool ok = true;
  if (!only.empty()) {
    const Kind& k = *kinds[0];
    // The pages are cut for every side, so that taking off the count of
    // "text" leaves the writer's own.
    const std::string text = k.text(records);
    const std::vector<std::string_view> pages = PagesOf(k, text);
    if (only == "writer") {
      ok = RunWriter(k.kind, k.keepSerial, text, pages, dir + "/data.txt", dir + "/summary.txt");
    } else if (only == "reference") {
      ok = k.reference(text, dir + "/data.txt", dir + "/summary.txt");
    }
  } else {
    for (const Kind* k : kinds) ok = ok && Compare(*k, dir, where, records, rounds);
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
