// Halvet, the order download tool.
#include "tools/common/dialog_application.h"
#include "tools/order-download/app.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/box_presenter.h"

int main(int argc, char** argv) {
  tools::DialogApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(HALVET_VERSION));
  QApplication::setWindowIcon(halvet::AppIcon());
  halvet::QtBoxPresenter boxes;
  halvet::CHalvetApp app(boxes);
  app.InitInstance();
  return 0;
}
