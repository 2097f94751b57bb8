// How the tools' dialogs show message boxes: modally to their owner's
// window, or owned by no window while the dialogs stay usable. The programs
// show real boxes, with the buttons in Chinese; tests answer them through the
// same interface.
#ifndef TOOLS_COMMON_BOX_PRESENTER_H_
#define TOOLS_COMMON_BOX_PRESENTER_H_

#include <QWidget>
#include <functional>

#include "tools/common/message_box.h"

namespace tools {

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;

  // Shows box owned by owner until it is answered; returns the answer. The
  // box blocks its owner's windows only.
  virtual BoxAnswer Exec(QWidget* owner, const Box& box) = 0;

  // Shows box owned by no window and returns at once; done runs on the GUI
  // thread with the answer once the box is closed. The returned function
  // closes the box without calling done.
  virtual std::function<void()> Open(const Box& box, std::function<void(BoxAnswer)> done) = 0;
};

// Real message boxes.
class QtBoxPresenter : public BoxPresenter {
 public:
  BoxAnswer Exec(QWidget* owner, const Box& box) override;
  std::function<void()> Open(const Box& box, std::function<void(BoxAnswer)> done) override;
};

}  // namespace tools

#endif  // TOOLS_COMMON_BOX_PRESENTER_H_
