// Every program of the kit started as from a shell: "--help" prints its
// usage with every option to standard output and succeeds; an unknown option
// or another wrong command line is named on standard error and ends it with
// status 2 before it does anything: it prints nothing to standard output,
// writes nothing, starts no server and returns by itself.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  std::string path;
  std::vector<const char*> names;  // what the usage names besides "--help": options, parts
};

// The program's name for the test's own output.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program kPrograms[] = {
    {"payment_server", PAYMENT_SERVER, {"--data", "--host", "--port"}},
    {"merchant_server", MERCHANT_SERVER, {"--key", "--host"}},
    {"scripts_run", SOURCE_DIR "/scripts/run.sh", {}},
    {"scripts_test", SOURCE_DIR "/scripts/test.sh", {}},
    {"scripts_install_deps", SOURCE_DIR "/scripts/install-deps.sh", {}},
    {"run_example", SOURCE_DIR "/examples/run_example.sh", {}},
    {"run_recipe", SOURCE_DIR "/examples/run_recipe.sh", {}},
#ifdef KEYBOARD_HOST
    {"keyboard_host", KEYBOARD_HOST, {"--page", "--images"}},
    {"Halvet", HALVET, {}},
    {"Pellaro", PELLARO, {}},
    {"Brevon", BREVON, {}},
    {"bank_bench", BANK_BENCH, {}},
    {"query_bench", QUERY_BENCH, {}},
    {"writer_bench", WRITER_BENCH, {"--dir", "--records", "--rounds", "--kind", "--only"}},
    {"download_bench", DOWNLOAD_BENCH, {"--records", "--rounds", "--dir"}},
    {"keyboard_bench", KEYBOARD_BENCH, {"all", "letter", "reference", "container"}},
    {"codepage_bench", CODEPAGE_BENCH, {}},
#endif
#ifdef REGISTER_COMPONENT
    {"register_component", REGISTER_COMPONENT, {"--unregister"}},
    {"invoke_bench", INVOKE_BENCH, {"--cheap", "--threads", "--beside", "--instructions"}},
#endif
};

struct Outcome {
  int status;  // the exit status; 137 when the time limit ended the run
  std::string out;
  std::string errors;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Screen { kOffscreen, kNone };

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '.');
    root_ =
        fs::temp_directory_path() / ("command_line_test." + std::to_string(getpid()) + "." + test);
    work_ = root_ / "work";
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program with arguments (each quoted for the shell) from an
  // empty folder, with the component store in it, on Qt's offscreen platform
  // or with no display at all; a program still running after a minute is
  // ended.
  Outcome Run(const std::string& program, const std::string& arguments,
              Screen screen = Screen::kOffscreen) {
    const std::string command =
        "cd '" + work_.string() + "' && COM_REGISTRY='" + (work_ / "registry").string() + "' " +
        (screen == Screen::kOffscreen ? "QT_QPA_PLATFORM=offscreen"
                                      : "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM") +
        " timeout -s KILL 60 '" + program + "' " + arguments + " </dev/null >'" +
        (root_ / "out").string() + "' 2>'" + (root_ / "errors").string() + "'";
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, Slurp(root_ / "out"),
            Slurp(root_ / "errors")};
  }

  // Whether the program left its folder as empty as it found it.
  bool WorkIsEmpty() const { return fs::is_empty(work_); }

 private:
  fs::path root_;
  fs::path work_;
};

class ProgramTest : public CommandLineTest, public ::testing::WithParamInterface<Program> {};

TEST_P(ProgramTest, HelpPrintsTheUsageWithEveryOption) {
  const Program& p = GetParam();
  const Outcome run = Run(p.path, "--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
  for (const char* name : p.names) {
    EXPECT_NE(run.out.find(name), std::string::npos) << name << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(WorkIsEmpty());
}

TEST_P(ProgramTest, UnknownOptionIsNamedAndNothingIsDone) {
  const Program& p = GetParam();
  const Outcome run = Run(p.path, "--no-such-option");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--no-such-option"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("Usage: "), std::string::npos) << run.errors;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(WorkIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

// Wrong values and arguments, each named in the message.
TEST_F(CommandLineTest, WrongUsageIsNamed) {
  struct Case {
    std::string program;
    std::string arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {PAYMENT_SERVER, "--port", "'--port'"},
      {PAYMENT_SERVER, "--port 80x", "--port is a whole number from 1 to 65535, not \"80x\""},
      {PAYMENT_SERVER, "--port 65536", "not \"65536\""},
      {PAYMENT_SERVER, "stray", "unexpected argument stray"},
      {PAYMENT_SERVER, "--data ''", "--data has an empty value"},
      {MERCHANT_SERVER, "", "--key FILE is needed"},
      {SOURCE_DIR "/scripts/test.sh", "stray", "unexpected argument stray"},
      {SOURCE_DIR "/examples/run_example.sh", "server data", "not 2"},
#ifdef KEYBOARD_HOST
      {KEYBOARD_HOST, "--images", "'--images'"},
      {KEYBOARD_HOST, "--page=", "--page has an empty value"},
      {KEYBOARD_HOST, "--images ''", "--images has an empty value"},
      {HALVET, "stray", "unexpected argument stray"},
      {KEYBOARD_BENCH, "bogus", "unknown part bogus"},
      {KEYBOARD_BENCH, "letter 0", "ITERATIONS is a whole number from 1 to"},
      {KEYBOARD_BENCH, "letter 5 6", "unexpected argument 6"},
      {WRITER_BENCH, "--rounds many", "--rounds is a whole number from 1 to"},
      {WRITER_BENCH, "--kind bogus", "unknown kind bogus"},
      {WRITER_BENCH, "--kind refunds --only bogus", "unknown side bogus"},
      {WRITER_BENCH, "--only writer", "--only needs --kind"},
      {WRITER_BENCH, "--dir= --records 1 --rounds 1", "--dir has an empty value"},
      {DOWNLOAD_BENCH, "--records 0", "--records is a whole number from 1 to"},
      {DOWNLOAD_BENCH, "--dir '' --records 1 --rounds 1", "--dir has an empty value"},
      {BANK_BENCH, "stray", "unexpected argument stray"},
#endif
#ifdef REGISTER_COMPONENT
      {INVOKE_BENCH, "--cheap --beside", "one of its options at a time"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments);
    const Outcome run = Run(c.program, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(WorkIsEmpty());
  }
}

// A key file the merchant server cannot read would fail every notification
// it checks; it stops at once instead, naming the file.
TEST_F(CommandLineTest, MerchantServerStopsOnAKeyFileItCannotRead) {
  for (const std::string key : {"missing.key", "."}) {
    SCOPED_TRACE(key);
    const Outcome run = Run(MERCHANT_SERVER, "--key " + key);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("merchant-server: cannot read the key file \"" + key + "\""),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(WorkIsEmpty());
  }
}

#ifdef BREVON
// The usage needs no display, though the application that takes Qt's
// options does.
TEST_F(CommandLineTest, DialogProgramsAnswerHelpWithoutADisplay) {
  for (const std::string program : {HALVET, PELLARO, BREVON}) {
    SCOPED_TRACE(program);
    const Outcome run = Run(program, "--help", Screen::kNone);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
    EXPECT_EQ(run.errors, "");
  }
}

// Qt takes its own options (with their values) before the program looks at
// what is left, so only the option after them is named; with the offscreen
// platform asked for on the command line, also without a display.
TEST_F(CommandLineTest, QtOptionsGoToQtBeforeWhatIsLeftIsChecked) {
  struct Case {
    Screen screen;
    const char* qtOptions;
  };
  const Case cases[] = {
      {Screen::kOffscreen, "-style Fusion -reverse"},
      {Screen::kNone, "-platform offscreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qtOptions);
    const Outcome run = Run(BREVON, std::string(c.qtOptions) + " --no-such-option", c.screen);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("Brevon: unknown option --no-such-option\n"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.out, "");
  }
}
#endif

}  // namespace
