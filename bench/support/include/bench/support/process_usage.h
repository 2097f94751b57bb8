// What the calling process has used, for the benchmarks' figures: its CPU
// time, and its memory now and at its peak.
#ifndef BENCH_SUPPORT_PROCESS_USAGE_H_
#define BENCH_SUPPORT_PROCESS_USAGE_H_

namespace bench {

// User and system CPU time of the process so far, in seconds.
double CpuSeconds();

// A field of /proc/self/status in bytes: "VmRSS", resident memory now;
// "VmHWM", the most resident since the peak was last reset; "VmSize", the
// address space. 0 when the kernel shows no such field.
long StatusBytes(const char* field);

// Starts VmHWM again from the resident memory now; throws
// std::runtime_error when the kernel does not take it.
void ResetPeakMemory();

}  // namespace bench

#endif  // BENCH_SUPPORT_PROCESS_USAGE_H_
