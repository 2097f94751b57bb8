// Support for the tests that drive the tools' dialogs offscreen: screenshots
// into the build folder, waiting on conditions, actions on the next modal
// dialog, message boxes answered, the tab order of a dialog.
#ifndef TOOLS_COMMON_TESTING_DIALOG_TESTING_H_
#define TOOLS_COMMON_TESTING_DIALOG_TESTING_H_

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/dialog_template.h"

namespace tools {
namespace testing {

// Saves an image of widget as NAME.png in the folder "screenshots" beside the
// test program, in the build folder.
void SaveScreenshot(QWidget* widget, const QString& name);

// Runs the event loop until condition holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

// Runs action once on the next modal dialog of type T that becomes active;
// a dialog that never comes fails the test and ends the modal loop it waits
// in.
template <typename T>
void WhenModal(std::function<void(T*)> action);
void WhenModalWidget(const std::function<bool(QWidget*)>& match,
                     const std::function<void(QWidget*)>& action);

template <typename T>
void WhenModal(std::function<void(T*)> action) {
  WhenModalWidget([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                  [action](QWidget* w) { action(qobject_cast<T*>(w)); });
}

// What a message box showed.
struct MessageBoxSeen {
  bool shown = false;
  QString title;
  QString text;
  QStringList buttons;  // the buttons' labels, left to right
};

// Runs action, and answers the first message box it opens with OK after
// saving the box's image as png (unless empty). Returns what the box showed.
MessageBoxSeen AnswerMessageBox(const std::function<void()>& action, const QString& png = {});

// Object names of the controls of d that take the focus by Tab, in the order
// Tab visits them.
std::vector<std::string> TabChain(const ResourceDialog& d);

}  // namespace testing
}  // namespace tools

#endif  // TOOLS_COMMON_TESTING_DIALOG_TESTING_H_
