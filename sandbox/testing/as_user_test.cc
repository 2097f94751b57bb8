#include "sandbox/testing/as_user.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "gtest/gtest.h"

namespace sandbox {
namespace {

const User kUser{4242, 4343, {}};

TEST(RunAsUserTest, StepRunsAsTheUserAndItsAnswerComesBack) {
  EXPECT_TRUE(RunAsUser(kUser, [] { return getuid() == 4242 && getgid() == 4343; }));
  EXPECT_FALSE(RunAsUser(kUser, [] { return false; }));
}

// A step that throws fails in the child alone, which ends there; its
// message is the only thing the child writes.
TEST(RunAsUserTest, StepThatThrowsFailsAndEndsTheChild) {
  testing::internal::CaptureStderr();
  const bool ran = RunAsUser(kUser, []() -> bool { throw std::runtime_error("boom"); });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ran);
  EXPECT_EQ(errors, "as user 4242: boom\n");
}

}  // namespace
}  // namespace sandbox
