// The host program as started from a shell: a page it cannot show or a folder
// of key images that cannot serve the keyboard stops it at once, with a
// message.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// The status `timeout -s KILL` gives a program it had to end.
constexpr int kEnded = 128 + SIGKILL;

struct Outcome {
  int status;          // the exit status, kEnded when the run was ended
  std::string errors;  // what it wrote to standard error
};

// Runs the program with `arguments` (each quoted for the shell); a program
// that starts its window instead of stopping is ended after `seconds`.
Outcome RunProgram(const std::string& arguments, const fs::path& scratch, int seconds = 20) {
  const fs::path errors = scratch / "stderr.txt";
  const std::string command =
      "QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="
      "'--no-sandbox --disable-gpu' timeout -s KILL " +
      std::to_string(seconds) + " '" KEYBOARD_HOST "' " + arguments + " </dev/null >/dev/null 2>'" +
      errors.string() + "'";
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
    const Outcome run = RunProgram("--images '" + c.folder.string() + "'", scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.folder.string()), std::string::npos) << run.errors;
  }
}

TEST_F(KeyboardHostProgramTest, StopsOnAPageItCannotShow) {
  struct Case {
    std::string page;
    const char* message;
  };
  fs::create_directories(scratch_ / "folder");
  const std::string missing = (scratch_ / "missing.html").string();
  const Case cases[] = {
      {"not a url", "is neither an http, https or file URL nor a file"},
      {missing, "is neither an http, https or file URL nor a file"},
      {(scratch_ / "folder").string(), "is neither an http, https or file URL nor a file"},
      {"mailto:someone@bank.test", "is neither an http, https or file URL nor a file"},
      {"http://", "is neither an http, https or file URL nor a file"},
      {"file://" + missing, "no page file at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Outcome run = RunProgram("--page '" + c.page + "'", scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("\"" + c.page + "\""), std::string::npos) << run.errors;
  }
}

// A page it can show starts the window, which is still open when the run is
// ended.
TEST_F(KeyboardHostProgramTest, ShowsAFileOrAUrl) {
  std::ofstream(scratch_ / "page.html") << "<p>a page</p>";
  const std::string pages[] = {
      (scratch_ / "page.html").string(),
      "file://" + (scratch_ / "page.html").string(),
      "http://127.0.0.1:9/",
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    const Outcome run = RunProgram("--page '" + page + "'", scratch_, 4);
    EXPECT_EQ(run.status, kEnded);
    EXPECT_EQ(run.errors.find("keyboard-host:"), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace keyboard_host
