/*
 * Turns a program's arguments into option values and operands, and reports misuse together with
 * the usage text. Read returns nothing when the program may go on, otherwise the status to exit
 * with: 0 after help, 2 after an error. Number checks a value's text and reports through the same
 * Wrong, but returns only false, leaving the exit status to its caller.
 */
#include "sandbox/testing/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>

namespace sandbox {

std::optional<int> CommandLine::Read(int argc, char** argv, const std::vector<Option>& options,
                                     std::vector<std::string>* operands) const {
  // getopt_long returns an option's index past kFirst, or kHelp; it names an
  // unknown option or a missing value itself and returns '?'.
  constexpr int kHelp = 1000;
  constexpr int kFirst = 1001;
  std::vector<option> table;
  for (const Option& o : options) {
    // The code is taken from the table's size before the push, so the third option gets 1003. The
    // caller's options must therefore fill the table first, ahead of help.
    table.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr,
                     kFirst + static_cast<int>(table.size())});
  }
  table.push_back({"help", no_argument, nullptr, kHelp});
  table.push_back({nullptr, 0, nullptr, 0});
  for (int c; (c = getopt_long(argc, argv, "", table.data(), nullptr)) != -1;) {
    if (c == kHelp) {
      std::fputs(usage_.c_str(), stdout);
      return 0;
    }
    if (c < kFirst) {
      std::fputs(usage_.c_str(), stderr);
      return 2;
    }
    const Option& o = options[static_cast<size_t>(c - kFirst)];
    if (o.takesValue && *optarg == '\0') {
      return Wrong(std::string("--") + o.name + " has an empty value");
    }
    *o.value = o.takesValue ? optarg : "";
  }
  for (int i = optind; i < argc; ++i) {
    if (operands == nullptr) return Wrong(std::string("unexpected argument ") + argv[i]);
    operands->push_back(argv[i]);
  }
  return std::nullopt;
}

int CommandLine::Wrong(const std::string& what) const {
  std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), what.c_str(), usage_.c_str());
  return 2;
}

bool CommandLine::Number(const std::string& what, const std::string& text, int min, int max,
                         int* number) const {
  int read = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  // "80x" fails because reading stops before end; empty text or a number too large for int sets
  // error. On failure *number keeps its old value.
  if (error == std::errc() && stop == end && read >= min && read <= max) {
    *number = read;
    return true;
  }
  Wrong(what + " is a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
        ", not \"" + text + "\"");
  return false;
}

}  // namespace sandbox
