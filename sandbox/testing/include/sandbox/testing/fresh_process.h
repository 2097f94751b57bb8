// Some tests need what only a fresh process has: the library's first bank
// key, or its state right after it was loaded. CTest runs every test in a
// process of its own, so there they run; run after other tests in one
// process (a test binary run whole), they are skipped, saying why, instead
// of failing for what an earlier test left.
#ifndef SANDBOX_TESTING_FRESH_PROCESS_H_
#define SANDBOX_TESTING_FRESH_PROCESS_H_

#include "gtest/gtest.h"

namespace sandbox {

// True while the test that runs is the first of its process.
bool FirstTestOfProcess();

}  // namespace sandbox

// Marks a test that needs a fresh process: fresh says whether this one is,
// what names what it needs.
#define SANDBOX_NEEDS_FRESH_PROCESS(fresh, what)                       \
  do {                                                                 \
    if (!(fresh)) GTEST_SKIP() << "needs a fresh process: " << (what); \
  } while (0)

#endif  // SANDBOX_TESTING_FRESH_PROCESS_H_
