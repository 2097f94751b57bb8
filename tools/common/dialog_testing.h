// Test support for the tools' dialogs, driven offscreen: a QApplication for
// the test program, screenshots into the build folder and the message boxes
// a click opens.
#ifndef TOOLS_COMMON_DIALOG_TESTING_H_
#define TOOLS_COMMON_DIALOG_TESTING_H_

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

namespace tools {
namespace testing {

// Saves an image of widget as name (a PNG file name) beside the test program,
// in the build folder.
void SaveScreenshot(QWidget* widget, const std::string& name);

// What a message box showed.
struct MessageBoxSeen {
  bool shown = false;
  QString title;
  QString text;
};

// Runs action, and answers the first message box it opens with OK after
// saving the box's image as png (unless empty). Returns what the box showed.
MessageBoxSeen AnswerMessageBox(const std::function<void()>& action, const std::string& png = "");

// AnswerMessageBox for a click of button.
MessageBoxSeen ClickThroughMessageBox(QAbstractButton* button, const std::string& png = "");

}  // namespace testing
}  // namespace tools

#endif  // TOOLS_COMMON_DIALOG_TESTING_H_
