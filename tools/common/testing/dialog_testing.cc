/*
 * Drives dialogs from inside their own modal loops. A polling timer, set before the code that
 * opens a dialog, fires while exec() blocks the caller, finds the active modal widget and acts on
 * it. AnswerMessageBox and WhenModalWidget both rest on that timer, so the watch has to start
 * first. The other helpers save images, wait on conditions and walk the focus chain.
 */
#include "tools/common/testing/dialog_testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "gtest/gtest.h"

namespace tools {
namespace testing {

namespace {

// Looks for a modal dialog that match accepts every few milliseconds and
// runs action on the first; returns the timer that looks, which deletes
// itself once it is done.
QTimer* WatchForModal(const std::function<bool(QWidget*)>& match,
                      const std::function<void(QWidget*)>& action) {
  // The timer belongs to qApp, so the application object must exist before a watch starts.
  auto* timer = new QTimer(qApp);
  const QDeadlineTimer deadline(20000);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, match, action, deadline] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && match(modal)) {
      // Stopped before action runs: action may spin an event loop of its own, where another tick
      // would run it a second time.
      timer->stop();
      timer->deleteLater();
      action(modal);
      return;
    }
    if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected modal dialog never came";
      // Closing the modal that did not match lets its exec() return, so the test goes on to report
      // the failure instead of hanging.
      if (modal != nullptr) modal->close();
    }
  });
  timer->start(5);
  return timer;
}

}  // namespace

void SaveScreenshot(QWidget* widget, const QString& name) {
  // The test program lives in the build folder.
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/") + name + QStringLiteral(".png");
  EXPECT_TRUE(widget->grab().save(path, "PNG")) << path.toStdString();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

void WhenModalWidget(const std::function<bool(QWidget*)>& match,
                     const std::function<void(QWidget*)>& action) {
  WatchForModal(match, action);
}

MessageBoxSeen AnswerMessageBox(const std::function<void()>& action, const QString& png) {
  MessageBoxSeen seen;
  const QPointer<QTimer> watch =
      WatchForModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                    [&seen, png](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      seen.shown = true;
                      seen.title = box->windowTitle();
                      seen.text = box->text();
                      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
                      if (!png.isEmpty()) SaveScreenshot(box, png);
                      // The click comes last because it ends the box's loop; the box needs an OK
                      // button.
                      box->button(QMessageBox::Ok)->click();
                    });
  action();
  // No box came: stop looking, as seen goes with this call.
  if (!watch.isNull()) {
    watch->stop();
    watch->deleteLater();
  }
  return seen;
}

std::vector<std::string> TabChain(const ResourceDialog& d) {
  std::vector<std::string> names;
  QWidget* first = nullptr;
  for (QWidget* w : d.Controls()) {
    if (w->focusPolicy() & Qt::TabFocus) {
      first = w;
      break;
    }
  }
  if (first == nullptr) return names;
  QWidget* w = first;
  // The focus chain is a ring, so the walk ends on returning to first. It also passes through
  // inner widgets such as an edit's viewport, which the parent test leaves out.
  do {
    if (w->parentWidget() == &d && (w->focusPolicy() & Qt::TabFocus)) {
      names.push_back(w->objectName().toStdString());
    }
    w = w->nextInFocusChain();
  } while (w != first && names.size() < 50);
  return names;
}

}  // namespace testing
}  // namespace tools
