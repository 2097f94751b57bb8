// How the dialogs show message boxes: modally, owned by a dialog, or owned by
// no window while the dialogs stay usable. The program shows real boxes;
// tests answer them through the same interface.
#ifndef TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_
#define TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_

#include <QPointer>
#include <QWidget>
#include <functional>

#include "tools/order-download/message_box.h"

namespace halvet {

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;

  // Shows box owned by owner until it is answered; returns the answer.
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

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_
