// The order download tool's paged download of settled orders by transaction
// date, as the tool runs it: CDownloadTask fetches the pages of 400 records
// from the stand-in payment server over TLS, keeps them until the last one
// has come and then writes the data file and the summary file. Each download
// runs in a client process of its own on one processor, logged on before the
// measuring starts; the figure is the growth of the client's resident memory
// at its peak over the size of the pages (the records as the server sends
// them). Not a test; prints its figures and exits.
//
//   halvet_download_bench [--records N] [--rounds R] [--dir DIR]
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/median.h"
#include "bench/support/payment_server_process.h"
#include "bench/support/process_usage.h"
#include "melvane.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/server_fixture.h"
#include "tools/order-download/download_files.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/download_task.h"

namespace {

using sandbox::kMerchant;

constexpr char kBegin[] = "20261101";
constexpr char kEnd[] = "20261130";
// The most the peak may be over the pages' size.
constexpr double kGoal = 1.1;
// Fields of a settled order by transaction date, as the server sends them.
constexpr int kFields = 9;

sandbox::SettledOrder Order(int i) {
  static const char* const kCards[] = {"02", "03", "04"};
  char bill[16], time[16], date[16];
  std::snprintf(bill, sizeof(bill), "%010d", i);
  std::snprintf(time, sizeof(time), "%02d%02d%02d", 8 + i % 12, i % 60, (i / 60) % 60);
  std::snprintf(date, sizeof(date), "202611%02d", 1 + i % 28);
  const std::string cents = std::to_string(10 + i % 90);
  return {kMerchant.coNo,
          date,
          "20261201",
          std::to_string(1 + i % 5000) + "." + cents,
          bill,
          std::to_string(i % 4),
          kCards[i % 3],
          "0." + cents,
          date,
          time,
          "",
          ""};
}

// The bytes of the pages of all records: each field ended by a line feed.
long PagesSize(int records) {
  long size = 0;
  for (int i = 0; i < records; ++i) {
    const sandbox::SettledOrder o = Order(i);
    size += static_cast<long>(o.tradeDate.size() + o.processDate.size() + o.amount.size() +
                              o.billNo.size() + o.status.size() + o.cardType.size() + o.fee.size() +
                              o.bankAcceptDate.size() + o.bankAcceptTime.size()) +
            kFields;
  }
  return size;
}

// The kernel counts a process's memory per processor and adds the counts up
// only now and then, so that what it reports may lag by some megabytes on a
// machine of many processors. On one processor it lags by a few pages only.
void PinToOneProcessor() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof(one), &one);
    return;
  }
}

// What one download in one client process measured.
struct Figures {
  double wall = 0;
  long before = 0;    // resident memory when the download starts
  long peak = 0;      // growth of resident memory at the download's peak
  long dataSize = 0;  // the data file's bytes
};

// One download in the calling (client) process: the logon, then the
// download, which alone is measured.
Figures Download(int port, const std::string& caFile, const std::string& dir) {
  PinToOneProcessor();
  setenv("SSL_CERT_FILE", caFile.c_str(), 1);
  setenv("NO_PROXY", "127.0.0.0/8", 1);
  int status = SetOptions("127.0.0.1", std::to_string(port).c_str(), "");
  if (status == 0) {
    status = LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str());
  }
  if (status != 0) throw std::runtime_error(std::string("logon: ") + GetLastErr(status));
  Figures f;
  halvet::CDownloadTask task(halvet::kSettledByTradeDate, false);
  task.m_strDir = dir;
  task.SetBeginDate(kBegin);
  task.SetEndDate(kEnd);
  // Memory freed during the logon goes back to the system first, so that
  // the growth counts all that the download takes.
  malloc_trim(0);
  bench::ResetPeakMemory();
  const long before = bench::StatusBytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  if (!task.Run()) throw std::runtime_error(task.m_strError);
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.before = before;
  f.peak = bench::StatusBytes("VmHWM") - before;
  const halvet::DownloadFileNames names =
      halvet::FileNames(halvet::kSettledByTradeDate, dir, kBegin, kEnd, "", "");
  f.dataSize = static_cast<long>(std::filesystem::file_size(names.data));
  std::filesystem::remove(names.data);
  std::filesystem::remove(names.summary);
  Logout();
  return f;
}

// Runs one download in a client process of its own.
Figures InClientProcess(int port, const std::string& caFile, const std::string& dir) {
  const std::optional<Figures> f =
      bench::InChildProcess("client", [&] { return Download(port, caFile, dir); });
  if (!f) throw std::runtime_error("a download failed");
  return *f;
}

double MiB(long bytes) { return static_cast<double>(bytes) / 1048576.0; }

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "halvet_download_bench",
      "Usage: halvet_download_bench [--records N] [--rounds R] [--dir DIR]\n"
      "Runs the order download tool's paged download of settled orders from a stand-in\n"
      "payment server over TLS, each round in a client process of its own, and prints\n"
      "how much the client's resident memory grew at its peak over the size of the\n"
      "pages, beside the goal.\n"
      "  --records N  settled orders the server holds and the download fetches\n"
      "               (default 1000000)\n"
      "  --rounds R   downloads, each in a client process of its own (default 3)\n"
      "  --dir DIR    where the files are written (default /dev/shm, else /tmp)\n"
      "  --help       this text\n");
  std::optional<std::string> recordsOption, roundsOption, dirOption;
  if (const auto end = commandLine.Read(
          argc, argv,
          {{"records", &recordsOption}, {"rounds", &roundsOption}, {"dir", &dirOption}})) {
    return *end;
  }
  int records = 1000000;
  int rounds = 3;
  constexpr int kMost = std::numeric_limits<int>::max();
  if ((recordsOption && !commandLine.Number("--records", *recordsOption, 1, kMost, &records)) ||
      (roundsOption && !commandLine.Number("--rounds", *roundsOption, 1, kMost, &rounds))) {
    return 2;
  }
  const std::string where =
      dirOption.value_or(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");

  // The server answers a client that has gone; a closed socket must not end it.
  signal(SIGPIPE, SIG_IGN);
  std::string dir = where + "/download-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::fprintf(stderr, "halvet_download_bench: cannot make a folder in %s\n", where.c_str());
    return 1;
  }
  try {
    const sandbox::TestCa ca;
    const std::string caFile = dir + "/ca.pem";
    ca.WriteCert(caFile);

    const bench::PaymentServerProcess server(ca, [records](sandbox::PaymentServer& s) {
      s.AddMerchant(kMerchant);
      for (int i = 0; i < records; ++i) s.AddSettled(Order(i));
    });
    const int port = server.port();
    const long pages = PagesSize(records);

    std::printf(
        "Paged download of %d settled orders (pages of %d) by the order download tool's\n"
        "task from the stand-in payment server over TLS; %d rounds, each in a client\n"
        "process of its own. Pages: %.1f MiB.\n",
        records, halvet::kPageSize, rounds, MiB(pages));
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      const Figures f = InClientProcess(port, caFile, dir);
      // A data line is the record's fields with a comma for each line feed
      // but the last, which becomes "\r\n".
      if (f.dataSize != pages + records) {
        throw std::runtime_error("the data file holds " + std::to_string(f.dataSize) +
                                 " bytes, not " + std::to_string(pages + records));
      }
      const double ratio = static_cast<double>(f.peak) / static_cast<double>(pages);
      ratios.push_back(ratio);
      std::printf(
          "  round %d: %7.3f s, resident at the start %5.1f MiB, growth at the peak "
          "%6.1f MiB, %.3f x the pages\n",
          round + 1, f.wall, MiB(f.before), MiB(f.peak), ratio);
      std::fflush(stdout);
    }
    std::printf("peak over the pages, median of the rounds: %.3f (goal: at most %.1f)\n",
                bench::Median(ratios), kGoal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvet_download_bench: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
