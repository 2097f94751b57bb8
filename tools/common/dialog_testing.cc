/*
 * Lets a test get past a message box that blocks. A filter on the application, installed only
 * while the action runs, sees the first box appear and queues its answer; the box's own event loop
 * then runs that answer, so the action can return. A QApplication must exist beforehand.
 */
#include "tools/common/dialog_testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "gtest/gtest.h"

namespace tools {
namespace testing {

namespace {

// Answers the first message box shown while it lives, once the box has
// settled on screen.
class MessageBoxAnswerer : public QObject {
 public:
  MessageBoxAnswerer(MessageBoxSeen* seen, std::string png) : seen_(seen), png_(std::move(png)) {
    qApp->installEventFilter(this);
  }
  ~MessageBoxAnswerer() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && event->type() == QEvent::Show && !seen_->shown) {
      seen_->shown = true;
      QPointer<QMessageBox> guarded(box);
      // The timer fires only after the Show event has been handled. With this as its context, it
      // is dropped if the answerer goes first.
      QTimer::singleShot(0, this, [this, guarded] {
        if (guarded.isNull()) return;
        seen_->title = guarded->windowTitle();
        seen_->text = guarded->text();
        if (!png_.empty()) SaveScreenshot(guarded, png_);
        // The box must have an OK button, as button() gives null otherwise.
        guarded->button(QMessageBox::Ok)->click();
      });
    }
    return false;
  }

 private:
  MessageBoxSeen* seen_;
  std::string png_;
};

}  // namespace

void SaveScreenshot(QWidget* widget, const std::string& name) {
  // The test program lives in the build folder.
  const QString path = QCoreApplication::applicationDirPath() + "/" + QString::fromStdString(name);
  EXPECT_TRUE(widget->grab().save(path, "PNG")) << path.toStdString();
}

MessageBoxSeen AnswerMessageBox(const std::function<void()>& action, const std::string& png) {
  MessageBoxSeen seen;
  // Declared after seen, which it writes through a pointer.
  MessageBoxAnswerer answerer(&seen, png);
  action();
  return seen;
}

MessageBoxSeen ClickThroughMessageBox(QAbstractButton* button, const std::string& png) {
  return AnswerMessageBox([button] { QTest::mouseClick(button, Qt::LeftButton); }, png);
}

}  // namespace testing
}  // namespace tools
