// The dialog tests' entry: one QApplication for all of them, offscreen
// unless a platform is named.
#include <QApplication>

#include "gtest/gtest.h"
#include "tools/order-download/dialog_template.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no windows.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setFont(halvet::DialogFont("宋体", 9));
  return RUN_ALL_TESTS();
}
