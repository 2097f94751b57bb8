// The application object of the dialog programs, and of their tests, so that
// the tests see the programs' windows as they are.
#ifndef TOOLS_COMMON_DIALOG_APPLICATION_H_
#define TOOLS_COMMON_DIALOG_APPLICATION_H_

#include <QApplication>

namespace tools {

// A QApplication whose windows without a font of their own, message boxes
// above all, take the dialogs' 9-point font: one font for the whole program.
class DialogApplication : public QApplication {
 public:
  // argc must outlive the application.
  DialogApplication(int& argc, char** argv);
};

}  // namespace tools

#endif  // TOOLS_COMMON_DIALOG_APPLICATION_H_
