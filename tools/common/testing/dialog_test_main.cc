// The dialog tests' entry: one application for all of them, the programs'
// own, offscreen unless a platform is named. Listing the tests needs no
// windows.
#include "gtest/gtest.h"
#include "tools/common/dialog_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tools::DialogApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
