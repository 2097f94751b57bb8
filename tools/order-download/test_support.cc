/*
 * Plays the user's part in dialog tests. ScriptedBoxes records each box and answers it from the
 * script, at once in Exec and later in Open, while WhenModalWidget polls from a timer because the
 * code under test is blocked in a modal loop.
 */
#include "tools/order-download/test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "gtest/gtest.h"

namespace halvet {

BoxAnswer ScriptedBoxes::Answer(const Box& box) const {
  return answer ? answer(box) : DismissAnswer(box.buttons);
}

BoxAnswer ScriptedBoxes::Exec(QWidget*, const Box& box) {
  shown.push_back({box, true});
  return Answer(box);
}

std::function<void()> ScriptedBoxes::Open(const Box& box, std::function<void(BoxAnswer)> done) {
  shown.push_back({box, false});
  auto alive = std::make_shared<bool>(true);
  // Decided on opening even if delivered later, so changing the script does not affect a box
  // already held.
  const BoxAnswer a = Answer(box);
  if (holdOpen) {
    held_.push_back({alive, done, a});
  } else {
    QTimer::singleShot(0, qApp, [alive, done, a] {
      if (*alive) done(a);
    });
  }
  // Dismissing only clears the shared flag; the timer or ReleaseHeld then drops the answer.
  return [alive] { *alive = false; };
}

std::vector<std::string> ScriptedBoxes::Texts() const {
  std::vector<std::string> texts;
  for (const ShownBox& s : shown) texts.push_back(s.box.text);
  return texts;
}

void ScriptedBoxes::ReleaseHeld() {
  std::vector<Held> held;
  // Emptied first, since an answer may open another box and add to held_ during the loop; that one
  // waits for the next release.
  held.swap(held_);
  for (Held& h : held) {
    if (*h.alive) h.done(h.answer);
  }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

void WhenModalWidget(const std::function<bool(QWidget*)>& match,
                     const std::function<void(QWidget*)>& action) {
  auto* timer = new QTimer(qApp);
  const QDeadlineTimer deadline(20000);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, match, action, deadline] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && match(modal)) {
      timer->deleteLater();
      // Stopped before the action, which may run an event loop of its own where another tick would
      // start it again.
      timer->stop();
      action(modal);
      return;
    }
    if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected modal dialog never came";
      if (modal != nullptr) modal->close();
    }
  });
  timer->start(5);
}

void SaveScreenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
  EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

}  // namespace halvet
