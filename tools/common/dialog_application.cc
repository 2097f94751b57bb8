/*
 * Sets the font application-wide, before there can be any widget to use it.
 */
#include "tools/common/dialog_application.h"

#include "tools/common/dialog_template.h"

namespace tools {

DialogApplication::DialogApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setFont(DialogFont("宋体", 9));
}

}  // namespace tools
