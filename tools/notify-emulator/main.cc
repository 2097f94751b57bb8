// The notification emulator: one dialog that sends a bank notification to a
// merchant's notification URL and shows what came back.
#include <cstdio>

#include "platform/inet/inet_startup.h"
#include "tools/common/dialog_application.h"
#include "tools/common/dialog_command_line.h"
#include "tools/notify-emulator/pellaro_dialog.h"

class CPellaroApp : public tools::DialogApplication {
 public:
  CPellaroApp(int& argc, char** argv) : DialogApplication(argc, argv) {
    setApplicationName("Pellaro");
  }

  // Runs the dialog modally; the program ends with it.
  int InitInstance() {
    CPellaroDlg dialog;
    dialog.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  const tools::DialogCommandLine commandLine(
      "Pellaro",
      "The notification emulator: sends a bank notification to a merchant's\n"
      "notification URL and shows the answer.\n");
  if (commandLine.AnswersHelp(argc, argv)) return 0;
  // The HTTP layer, started before any thread of Qt's and stopped at the end.
  if (!inet::Startup()) {
    std::fprintf(stderr, "Pellaro: the HTTP layer cannot start\n");
    return 1;
  }
  int result = 0;
  {
    CPellaroApp app(argc, argv);
    result = commandLine.RefusesLeftOver(argc, argv) ? 2 : app.InitInstance();
  }
  inet::Cleanup();
  return result;
}
