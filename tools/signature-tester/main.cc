// The signature tester: one dialog that checks a bank notification against
// the bank's public key file "public.key" in the current directory.
#include "tools/common/dialog_application.h"
#include "tools/common/dialog_command_line.h"
#include "tools/signature-tester/brevon_dialog.h"
#include "tools/signature-tester/texts.h"

class CBrevonApp : public tools::DialogApplication {
 public:
  CBrevonApp(int& argc, char** argv) : DialogApplication(argc, argv) {
    setApplicationName(brevon::texts::kTitle);
  }

  // Runs the dialog modally; the program ends with it.
  int InitInstance() {
    CBrevonDlg dialog;
    dialog.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  const tools::DialogCommandLine commandLine(
      "Brevon",
      "The signature tester: checks a bank notification against the bank's public key\n"
      "file \"public.key\" in the current folder.\n");
  if (commandLine.AnswersHelp(argc, argv)) return 0;
  CBrevonApp app(argc, argv);
  if (commandLine.RefusesLeftOver(argc, argv)) return 2;
  return app.InitInstance();
}
