// Halvet, the order download tool.
#include <QApplication>

#include "tools/order-download/app.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/box_presenter.h"
#include "tools/order-download/dialog_template.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  // Message boxes too get a font that has the Chinese texts.
  QApplication::setFont(halvet::DialogFont("宋体", 9));
  QApplication::setWindowIcon(halvet::AppIcon());
  halvet::QtBoxPresenter boxes;
  halvet::CHalvetApp app(boxes);
  app.InitInstance();
  return 0;
}
