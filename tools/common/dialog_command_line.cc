/*
 * Composes the usage text once, in the constructor; one method prints it when asked, the other
 * after naming an argument nobody took.
 */
#include "tools/common/dialog_command_line.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace tools {

// usage_ is built from program_, as the parameter is already moved from, so program_ must stay
// declared first.
DialogCommandLine::DialogCommandLine(std::string program, std::string description)
    : program_(std::move(program)),
      usage_("Usage: " + program_ + " [Qt's options]\n" + std::move(description) +
             "It takes no options of its own; Qt's, such as -platform NAME or -style NAME,\n"
             "go to Qt.\n"
             "  --help  this text\n") {}

bool DialogCommandLine::AnswersHelp(int argc, char** argv) const {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage_.c_str(), stdout);
      return true;
    }
  }
  return false;
}

bool DialogCommandLine::RefusesLeftOver(int argc, char** argv) const {
  // argv[0] is the program's name, so a count of 1 means nothing is left.
  if (argc < 2) return false;
  const char* what = argv[1][0] == '-' ? "unknown option" : "unexpected argument";
  std::fprintf(stderr, "%s: %s %s\n%s", program_.c_str(), what, argv[1], usage_.c_str());
  return true;
}

}  // namespace tools
