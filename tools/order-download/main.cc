// Halvet, the order download tool.
#include <cstdlib>

#include "tools/common/dialog_application.h"
#include "tools/common/dialog_command_line.h"
#include "tools/order-download/app.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/box_presenter.h"

int main(int argc, char** argv) {
  const tools::DialogCommandLine commandLine(
      "Halvet",
      "The order download tool: a merchant logs on and downloads orders into a data\n"
      "file and a summary file. It asks the payment server HALVET_SERVER names (else\n"
      "the build's) and keeps its data folder in SysConfig.txt in the folder it is\n"
      "started from.\n");
  if (commandLine.AnswersHelp(argc, argv)) return 0;
  bool workerLeft = false;
  {
    tools::DialogApplication application(argc, argv);
    if (commandLine.RefusesLeftOver(argc, argv)) return 2;
    QApplication::setApplicationVersion(QStringLiteral(HALVET_VERSION));
    QApplication::setWindowIcon(halvet::AppIcon());
    halvet::QtBoxPresenter boxes;
    halvet::CHalvetApp app(boxes);
    app.InitInstance();
    workerLeft = app.leftWorker() != nullptr;
  }
  // A worker still inside a library call must not see the library torn down
  // by the process's exit handlers.
  if (workerLeft) std::_Exit(0);
  return 0;
}
