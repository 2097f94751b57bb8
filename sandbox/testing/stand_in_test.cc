// The stand-in servers' programs as a user starts them: asked for their
// usage, they print it to standard output and succeed; given wrong options,
// they print it to standard error and fail.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs command with standard error thrown away.
Outcome RunCommand(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
    run.out.append(buffer, n);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(StandInProgramTest, HelpGoesToStandardOutputAndSucceeds) {
  const struct {
    const char* program;
    const char* name;
  } programs[] = {{MERCHANT_SERVER, "merchant-server"}, {PAYMENT_SERVER, "payment-server"}};
  for (const auto& p : programs) {
    for (const std::string options : {" --help", " --host 127.0.0.1 --help"}) {
      const Outcome help = RunCommand(p.program + options);
      EXPECT_EQ(help.status, 0) << p.name << options;
      EXPECT_EQ(help.out.rfind(std::string("usage: ") + p.name + " ", 0), 0u)
          << p.name << options << ": " << help.out;
    }
    const Outcome wrong = RunCommand(std::string(p.program) + " --no-such-option x");
    EXPECT_EQ(wrong.status, 2) << p.name;
    EXPECT_EQ(wrong.out, "") << p.name;
  }
}

}  // namespace
