#include "sandbox/testing/as_user.h"

#include <sys/stat.h>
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

// The waiting process is the user's, under /proc too, until the object goes.
TEST(WaitingProcessTest, IsTheUsersUntilItGoes) {
  std::string folder;
  {
    const WaitingProcess process(kUser);
    ASSERT_GT(process.pid(), 0);
    folder = "/proc/" + std::to_string(process.pid());
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser.uid);
  }
  struct stat st;
  EXPECT_NE(stat(folder.c_str(), &st), 0);
}

}  // namespace
}  // namespace sandbox
