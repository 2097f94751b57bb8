/*
 * Takes the calling process's own figures from getrusage and /proc/self, so a forked child reads
 * its own.
 */
#include "bench/support/process_usage.h"

#include <sys/resource.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string name = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a name from matching a longer one. The kernel counts in kB: 2048 kB gives
    // 2048 * 1024 = 2097152.
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size())) * 1024;
  }
  return 0;
}

void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Closing flushes the buffered write, so a refusal shows in the stream's state.
  clear.close();
  if (!clear) throw std::runtime_error("cannot reset the peak of resident memory");
}

}  // namespace bench
