// Message boxes answered by the tests that drive the dialogs.
#ifndef TOOLS_ORDER_DOWNLOAD_TESTING_SCRIPTED_BOXES_H_
#define TOOLS_ORDER_DOWNLOAD_TESTING_SCRIPTED_BOXES_H_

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

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_TESTING_SCRIPTED_BOXES_H_
