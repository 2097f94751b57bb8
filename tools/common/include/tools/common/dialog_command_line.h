// The command line of the dialog programs: they take no options of their
// own, only Qt's (such as -platform NAME or -style NAME), which their
// application object takes out of argv.
#ifndef TOOLS_COMMON_DIALOG_COMMAND_LINE_H_
#define TOOLS_COMMON_DIALOG_COMMAND_LINE_H_

#include <string>

namespace tools {

class DialogCommandLine {
 public:
  // program begins the usage and every message; description, whole lines,
  // says what the program does.
  DialogCommandLine(std::string program, std::string description);

  // Whether argv asks for the usage ("--help"), which is then printed to
  // standard output. Asked before the application is made, so that the
  // usage needs no display.
  bool AnswersHelp(int argc, char** argv) const;

  // Whether an argument is left in argv once the application has taken
  // Qt's options out of it; the first is then named on standard error,
  // with the usage. Which options are Qt's depends on the platform the
  // application starts (X11's takes -display, the offscreen one does not),
  // so this cannot be asked before.
  bool RefusesLeftOver(int argc, char** argv) const;

 private:
  std::string program_;
  std::string usage_;
};

}  // namespace tools

#endif  // TOOLS_COMMON_DIALOG_COMMAND_LINE_H_
