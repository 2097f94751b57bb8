// Conversion rates of the code page layer for the texts that cross it: an
// ASCII status, a record page of ASCII fields with Chinese names, and a
// Chinese message, each way, as MB of GBK per second on one thread and on
// eight at once. Not a test; prints its figures and exits.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/codepage.h"
#include "sandbox/testing/command_line.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Text {
  const char* name;
  std::string gbk;
};

std::vector<Text> Texts() {
  std::string page;
  while (page.size() < 64 * 1024) {
    page += "9100000001|20261130|260.00|\xd5\xc5\xc8\xfd|\xd2\xd1\xbd\xe1\xcb\xe3\r\n";
  }
  std::string message;
  while (message.size() < 64 * 1024) message += "\xb8\xb6\xbf\xee\xc7\xeb\xc7\xf3";
  return {{"status", "20261130 260.00 0"}, {"record page", page}, {"Chinese", message}};
}

// MB of GBK per second converting gbk repeatedly, on threads threads at once.
template <class Convert>
double Rate(const std::string& gbk, int threads, Convert convert) {
  const size_t rounds = 2'000'000 / (gbk.size() / 16 + 1) + 10;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&] {
      for (size_t i = 0; i < rounds; ++i) convert(gbk);
    });
  }
  for (std::thread& t : running) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(gbk.size() * rounds * static_cast<size_t>(threads)) / seconds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "platform_codepage_bench",
      "Usage: platform_codepage_bench\n"
      "Times the code page layer's GBK conversions, each way, on one thread and on\n"
      "eight, and prints the rates.\n"
      "  --help  this text\n");
  if (const auto end = commandLine.Read(argc, argv, {})) return *end;
  std::printf("%-12s %8s %14s %14s %14s %14s\n", "text", "threads", "FromAnsi", "ToAnsi",
              "AnsiToUtf8", "Utf8ToAnsi");
  for (const Text& text : Texts()) {
    const std::u16string utf16 = codepage::FromAnsi(text.gbk);
    const std::string utf8 = codepage::AnsiToUtf8(text.gbk);
    for (const int threads : {1, 8}) {
      std::printf("%-12s %8d %9.0f MB/s %9.0f MB/s %9.0f MB/s %9.0f MB/s\n", text.name, threads,
                  Rate(text.gbk, threads, [](const std::string& s) { codepage::FromAnsi(s); }),
                  Rate(text.gbk, threads, [&](const std::string&) { codepage::ToAnsi(utf16); }),
                  Rate(text.gbk, threads, [](const std::string& s) { codepage::AnsiToUtf8(s); }),
                  Rate(text.gbk, threads, [&](const std::string&) { codepage::Utf8ToAnsi(utf8); }));
    }
  }
}
