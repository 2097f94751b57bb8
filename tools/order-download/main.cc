// Halvet, the order download tool.
#include <cstdlib>

#include "tools/common/dialog_application.h"
#include "tools/order-download/app.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/box_presenter.h"

int main(int argc, char** argv) {
  bool workerLeft = false;
  {
    tools::DialogApplication application(argc, argv);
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
