// The host program as started from a shell: a folder of key images that
// cannot serve the keyboard stops it at once, with a message.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"

namespace keyboard_host {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;          // the exit status, or -1 when it did not exit
  std::string errors;  // what it wrote to standard error
};

// Runs the program with `--images folder`; a program that starts its window
// instead of stopping is ended after a few seconds.
Outcome RunWithImages(const fs::path& folder, const fs::path& scratch) {
  const fs::path errors = scratch / "stderr.txt";
  const std::string command = "timeout -s KILL 20 '" KEYBOARD_HOST "' --images '" +
                              folder.string() + "' </dev/null >/dev/null 2>'" + errors.string() +
                              "'";
  const int result = std::system(command.c_str());
  std::ifstream in(errors);
  Outcome run{WIFEXITED(result) ? WEXITSTATUS(result) : -1,
              std::string(std::istreambuf_iterator<char>(in), {})};
  return run;
}

class KeyboardHostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = fs::temp_directory_path() /
               ("keyboard_host_program_test." + std::to_string(getpid()) + "." +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }
  fs::path scratch_;
};

TEST_F(KeyboardHostProgramTest, StopsWithoutKeyImages) {
  struct Case {
    const char* what;
    fs::path folder;
    const char* message;
  };
  fs::create_directories(scratch_ / "empty");
  fs::create_directories(scratch_ / "others");
  std::ofstream(scratch_ / "others" / "photo.png") << "not a key";
  std::ofstream(scratch_ / "file") << "a file";
  const Case cases[] = {
      {"missing folder", scratch_ / "missing", "no folder of key images at"},
      {"a file", scratch_ / "file", "no folder of key images at"},
      {"empty folder", scratch_ / "empty", "holds none of the keyboard's key images"},
      {"other pictures only", scratch_ / "others", "holds none of the keyboard's key images"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunWithImages(c.folder, scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.folder.string()), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace keyboard_host
