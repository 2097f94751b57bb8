#include "sandbox/testing/fresh_process.h"

namespace sandbox {

namespace {

int g_testsStarted = 0;

class StartCounter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ++g_testsStarted; }
};

// Registered before the tests run, when this file is linked in.
const bool kCounting = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartCounter);
  return true;
}();

}  // namespace

bool FirstTestOfProcess() { return kCounting && g_testsStarted <= 1; }

}  // namespace sandbox
