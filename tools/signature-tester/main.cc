// The signature tester: one dialog that checks a bank notification against
// the bank's public key file "public.key" in the current directory.
#include <QApplication>

#include "tools/signature-tester/brevon_dialog.h"

class CBrevonApp : public QApplication {
 public:
  CBrevonApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kBrevonTitle);
  }

  // Runs the dialog modally; the program ends with it.
  int InitInstance() {
    CBrevonDlg dialog;
    dialog.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  CBrevonApp app(argc, argv);
  return app.InitInstance();
}
