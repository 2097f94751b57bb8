// Support for the tests that drive the dialogs offscreen: message boxes
// answered by the test, actions on the next modal dialog, waiting on
// conditions, screenshots.
#ifndef TOOLS_ORDER_DOWNLOAD_TEST_SUPPORT_H_
#define TOOLS_ORDER_DOWNLOAD_TEST_SUPPORT_H_

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/order-download/box_presenter.h"

namespace halvet {

struct ShownBox {
  Box box;
  bool owned;  // owned by a dialog (modal) or by no window
};

// Boxes answered by the test: answer decides (by default the way a box is
// dismissed); every box is kept in order. A box owned by no window is
// answered from the event loop, as a user would, unless holdOpen is set.
class ScriptedBoxes : public BoxPresenter {
 public:
  BoxAnswer Exec(QWidget* owner, const Box& box) override;
  std::function<void()> Open(const Box& box, std::function<void(BoxAnswer)> done) override;

  // Texts of the boxes shown so far.
  std::vector<std::string> Texts() const;
  // Answers the boxes held open.
  void ReleaseHeld();

  std::function<BoxAnswer(const Box&)> answer;
  bool holdOpen = false;
  std::vector<ShownBox> shown;

 private:
  BoxAnswer Answer(const Box& box) const;
  struct Held {
    std::shared_ptr<bool> alive;
    std::function<void(BoxAnswer)> done;
    BoxAnswer answer;
  };
  std::vector<Held> held_;
};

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

// Saves widget as NAME.png in the build folder's screenshot directory.
void SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_TEST_SUPPORT_H_
