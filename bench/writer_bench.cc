// The settled-order writer on 1,000,000 records, side by side with a plain
// hand-written reference that splits and formats the same records into the
// same two files. Rounds alternate which of the two goes first; the files of
// both are checked byte for byte after every round, outside the timing.
//
//   halvet_writer_bench [--dir D] [--records N] [--rounds R] [--only writer|reference]
//
// D defaults to /dev/shm, so that the disk does not set the pace. --only runs
// one side once, for counting instructions under callgrind.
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
#include <string>
#include <string_view>
#include <vector>

#include "tools/order-download/download_files.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kBegin[] = "20240301";
constexpr char kEnd[] = "20240331";

// Records as the library hands them out: ten fields a record (transaction
// date, keep-serial), one field per line.
std::string MakeText(int records) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 90);
  char line[160];
  for (int i = 0; i < records; ++i) {
    const long long cents = 100 + (i * 7919LL) % 500000;
    const int n = std::snprintf(
        line, sizeof(line),
        "202403%02d\n202403%02d\n%lld.%02lld\n9%09d\n%d\n0%d\n%lld.%02lld\n202403%02d\n1010%02d\n"
        "9224%012d\n",
        i % 28 + 1, i % 28 + 2, cents / 100, cents % 100, i, i % 4, 2 + i % 3,
        cents * 6 / 1000 / 100, cents * 6 / 1000 % 100, i % 28 + 1, i % 60, i);
    text.append(line, static_cast<size_t>(n));
  }
  return text;
}

// The product: the worker's steps for a settled download by transaction date
// with the serial number kept.
bool RunWriter(const std::string& text, const std::string& data, const std::string& summary) {
  halvet::OutputFile d, s;
  std::string error;
  if (!d.Open(data, &error) || !s.Open(summary, &error)) {
    std::fprintf(stderr, "writer failed: %s\n", error.c_str());
    return false;
  }
  halvet::WriteSummaryHeader(s, halvet::kSettledByTradeDate, kBegin, kEnd, "", "");
  if (!halvet::WriteSettledRecords(d, s, text, &error, true, false)) {
    std::fprintf(stderr, "writer failed: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The reference: a file written through a buffer of the same size.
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

bool RunReference(const std::string& text, const std::string& dataPath,
                  const std::string& summaryPath) {
  PlainFile data(dataPath), summary(summaryPath);
  if (!data.ok() || !summary.ok()) return false;
  char header[256];
  const int n =
      std::snprintf(header, sizeof(header), halvet::texts::kTradeDateHeader, kBegin, kEnd);
  summary.Put(header, static_cast<size_t>(n));

  const int kFields = 10;
  int count[4] = {0, 0, 0, 0};
  double sum[4] = {0, 0, 0, 0};
  double fees = 0;
  int records = 0, sign = 1;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // The record's fields, found with memchr; ends[i] is where field i stops.
    const char* begin = p;
    const char* ends[kFields];
    int fields = 0;
    while (fields < kFields && p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      ends[fields++] = lf == nullptr ? end : lf;
      p = lf == nullptr ? end : lf + 1;
    }
    auto start = [&](int i) { return i == 0 ? begin : ends[i - 1] + 1; };
    const double amount = fields > 2 ? Number(start(2), ends[2]) : 0;
    if (fields > 4 && start(4) < ends[4] && *start(4) >= '0' && *start(4) <= '3') {
      const int group = *start(4) - '0';
      ++count[group];
      sum[group] += amount;
      sign = group == 3 ? -1 : 1;
    }
    if (fields > 6) fees += Number(start(6), ends[6]) * sign;
    // One copy of the record, then a comma where each line feed was.
    const size_t size = static_cast<size_t>(ends[fields - 1] - begin);
    if (char* out = data.Room(size)) {
      std::memcpy(out, begin, size);
      for (int i = 0; i + 1 < fields; ++i) out[ends[i] - begin] = ',';
    } else {
      std::string record(begin, size);
      for (int i = 0; i + 1 < fields; ++i) record[ends[i] - begin] = ',';
      data.Put(record.data(), record.size());
    }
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

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string where = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  int records = 1000000;
  int rounds = 11;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--dir") {
      where = argv[i + 1];
    } else if (option == "--records") {
      records = std::atoi(argv[i + 1]);
    } else if (option == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--only") {
      only = argv[i + 1];
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  std::string dir = where + "/halvet-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string data = dir + "/data.txt", summary = dir + "/summary.txt";
  const std::string refData = dir + "/ref-data.txt", refSummary = dir + "/ref-summary.txt";
  const std::string text = MakeText(records);

  if (!only.empty()) {
    const bool ok =
        only == "writer" ? RunWriter(text, data, summary) : RunReference(text, refData, refSummary);
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
  }

  auto timed = [](auto run) {
    const Clock::time_point start = Clock::now();
    const bool ok = run();
    return ok ? Seconds(Clock::now() - start) : -1.0;
  };
  std::vector<double> writer, reference, ratio;
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& path : {data, summary, refData, refSummary}) {
      std::filesystem::remove(path);
    }
    double w, r;
    if (round % 2 == 0) {
      w = timed([&] { return RunWriter(text, data, summary); });
      r = timed([&] { return RunReference(text, refData, refSummary); });
    } else {
      r = timed([&] { return RunReference(text, refData, refSummary); });
      w = timed([&] { return RunWriter(text, data, summary); });
    }
    if (w < 0 || r < 0) return 1;
    if (Slurp(data) != Slurp(refData) || Slurp(summary) != Slurp(refSummary)) {
      std::fprintf(stderr, "the writer's files differ from the reference's\n");
      return 1;
    }
    writer.push_back(w);
    reference.push_back(r);
    ratio.push_back(w / r);
  }
  const size_t bytes = Slurp(data).size() + Slurp(summary).size();
  std::filesystem::remove_all(dir);

  std::printf("settled-order writer, %d records, %zu bytes out, %d paired rounds in %s\n", records,
              bytes, rounds, where.c_str());
  std::printf("  writer:     median %7.3f s  best %7.3f s\n", Median(writer),
              *std::min_element(writer.begin(), writer.end()));
  std::printf("  reference:  median %7.3f s  best %7.3f s\n", Median(reference),
              *std::min_element(reference.begin(), reference.end()));
  std::printf("  ratio:      median %7.2f  (%.2f to %.2f)\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  return 0;
}
