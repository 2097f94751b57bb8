// One measured run in a child process of its own, so that what it takes and
// keeps counts in no other run's figures, and what a library keeps for the
// life of a process starts afresh every run. The child hands its figures back
// through a pipe, in one write.
#ifndef BENCH_SUPPORT_CHILD_PROCESS_H_
#define BENCH_SUPPORT_CHILD_PROCESS_H_

#include <limits.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

namespace bench {

// Runs measure in a child process, which fills the size bytes at figures
// and hands them back into the parent's figures. False when the child
// failed: measure threw (the child writes who and the error to standard
// error) or the child ended any other way. Throws std::runtime_error when
// the child cannot be made.
bool RunInChildProcess(const char* who, void* figures, size_t size,
                       const std::function<void(void* figures)>& measure);

// The typed form: what measure returns, from a child process; empty when the
// child failed.
template <typename Measure>
auto InChildProcess(const char* who, Measure measure) -> std::optional<decltype(measure())> {
  using Figures = decltype(measure());
  static_assert(std::is_trivially_copyable_v<Figures>, "figures are handed back as bytes");
  // A write of at most PIPE_BUF bytes reaches the reader whole.
  static_assert(sizeof(Figures) <= PIPE_BUF, "figures are handed back in one write");
  Figures figures{};
  if (!RunInChildProcess(who, &figures, sizeof(figures),
                         [&](void* out) { *static_cast<Figures*>(out) = measure(); })) {
    return std::nullopt;
  }
  return figures;
}

}  // namespace bench

#endif  // BENCH_SUPPORT_CHILD_PROCESS_H_
