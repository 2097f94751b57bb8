// The settled-order writer on 1,000,000 records: its time to turn the
// library's text into the data file and the summary file, beside the time of
// writing the same bytes with one fwrite, as a ratio.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/order-download/download_files.h"

namespace {

using Clock = std::chrono::steady_clock;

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

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  constexpr int kRecords = 1000000;
  constexpr int kRounds = 5;
  char dir[] = "/tmp/halvet-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string data = std::string(dir) + "/data.txt";
  const std::string summary = std::string(dir) + "/summary.txt";
  const std::string plain = std::string(dir) + "/plain.txt";

  const std::string text = MakeText(kRecords);
  double best = 1e9, bestFwrite = 1e9;
  size_t bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    {
      halvet::OutputFile d, s;
      std::string error;
      if (!d.Open(data, &error) || !s.Open(summary, &error) ||
          !halvet::WriteSettledRecords(d, s, text, &error, true, false)) {
        std::fprintf(stderr, "writer failed: %s\n", error.c_str());
        return 1;
      }
    }
    best = std::min(best, Seconds(Clock::now() - start));

    // The same bytes, written with one fwrite.
    const std::string same = Slurp(data) + Slurp(summary);
    bytes = same.size();
    const Clock::time_point begin = Clock::now();
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    if (f == nullptr || std::fwrite(same.data(), 1, same.size(), f) != same.size() ||
        std::fclose(f) != 0) {
      std::fprintf(stderr, "fwrite failed\n");
      return 1;
    }
    bestFwrite = std::min(bestFwrite, Seconds(Clock::now() - begin));
  }
  std::filesystem::remove_all(dir);

  std::printf("settled-order writer, %d records, %zu bytes out (best of %d)\n", kRecords, bytes,
              kRounds);
  std::printf("  writer:     %8.3f s  (%.0f MB/s)\n", best, bytes / best / 1e6);
  std::printf("  one fwrite: %8.3f s  (%.0f MB/s)\n", bestFwrite, bytes / bestFwrite / 1e6);
  std::printf("  ratio:      %8.2f\n", best / bestFwrite);
  return 0;
}
