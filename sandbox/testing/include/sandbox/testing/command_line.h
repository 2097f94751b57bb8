// The command line of the sandbox's programs and of the benchmarks, read
// with getopt_long: "--help" prints the program's usage to standard output;
// a wrong command line, an option's empty value among them, is named on
// standard error, the usage after it, and ends the program before it does
// anything.
#ifndef SANDBOX_TESTING_COMMAND_LINE_H_
#define SANDBOX_TESTING_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// An option "--name VALUE", or "--name" alone when it takes no value.
struct Option {
  const char* name;                   // without its dashes
  std::optional<std::string>* value;  // set when given: its value, "" for one without
  bool takesValue = true;
};

class CommandLine {
 public:
  // program begins every message; usage is what "--help" prints, every
  // option in it.
  CommandLine(std::string program, std::string usage)
      : program_(std::move(program)), usage_(std::move(usage)) {}

  // Reads the options of argv into options' values and the other arguments
  // into operands; without operands, any other argument is wrong. Returns
  // the status the program ends with at once, 0 after "--help" and 2 after
  // a wrong command line; nothing when it goes on.
  std::optional<int> Read(int argc, char** argv, const std::vector<Option>& options,
                          std::vector<std::string>* operands = nullptr) const;

  // Names a wrong command line on standard error, with the usage; returns 2.
  int Wrong(const std::string& what) const;

  // Reads text into number when it is a whole number within [min, max];
  // else names what and text as Wrong does and returns false.
  bool Number(const std::string& what, const std::string& text, int min, int max,
              int* number) const;

 private:
  std::string program_;
  std::string usage_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_COMMAND_LINE_H_
