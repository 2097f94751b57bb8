// The one guard through which every export that can fail is entered. It
// refuses the calls that need the HTTP layer when that could not be started,
// and lets no exception reach the caller, whose process it would end: a call
// that runs out of memory, or fails in any other way the library did not
// foresee, gives the export's own failure value instead. (PageReset,
// HasNextPage, GetLastErr and FreeBuffer allocate nothing and cannot fail.)
#ifndef CLIENT_EXPORT_GUARD_H_
#define CLIENT_EXPORT_GUARD_H_

#include <exception>
#include <new>
#include <type_traits>

#include "app.h"
#include "status.h"
#include "texts.h"

namespace melvane {

// What an export's entry checks and leaves.
enum EntryRule : unsigned {
  kPlain = 0,
  kNeedsHttp = 1,   // refused with 17 while the HTTP layer has not started
  kSetsDetail = 2,  // a failure it did not foresee becomes the error detail
};

// Runs body() for an export and returns what it returns; failure is what the
// export returns when body() throws.
template <typename Result, typename Body>
Result Enter(unsigned rules, Result failure, Body&& body) noexcept {
  if constexpr (std::is_same_v<Result, int>) {
    if ((rules & kNeedsHttp) != 0 && !theApp.Usable()) return kUnknownError;
  }
  try {
    return body();
  } catch (const std::bad_alloc&) {
    if ((rules & kSetsDetail) != 0) theApp.agent.SetDetail(texts::kOutOfMemory);
  } catch (const std::exception& e) {
    if ((rules & kSetsDetail) != 0) theApp.agent.SetDetail(e.what());
  } catch (...) {
    if ((rules & kSetsDetail) != 0) theApp.agent.SetDetail(ErrorMessages[kUnknownError]);
  }
  return failure;
}

}  // namespace melvane

#endif  // CLIENT_EXPORT_GUARD_H_
