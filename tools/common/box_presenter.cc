#include "tools/common/box_presenter.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace tools {

namespace {

// Makes mb show box: the first button is the default one, and the buttons
// are labelled in Chinese like the tools' texts.
void SetUp(QMessageBox* mb, const Box& box) {
  QString text = QString::fromUtf8(box.text.c_str());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mb->setWindowTitle(QString::fromUtf8(box.caption.c_str()));
  mb->setText(text);
  mb->setTextFormat(Qt::PlainText);
  mb->setIcon(box.icon == BoxIcon::kStop ? QMessageBox::Critical : QMessageBox::NoIcon);
  switch (box.buttons) {
    case BoxButtons::kOk:
      mb->setStandardButtons(QMessageBox::Ok);
      mb->setDefaultButton(QMessageBox::Ok);
      break;
    case BoxButtons::kYesNo:
      mb->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      mb->setDefaultButton(QMessageBox::Yes);
      mb->setEscapeButton(QMessageBox::No);
      break;
    case BoxButtons::kRetryCancel:
      mb->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      mb->setDefaultButton(QMessageBox::Retry);
      mb->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } labels[] = {{QMessageBox::Ok, "确定"},
                {QMessageBox::Yes, "是(&Y)"},
                {QMessageBox::No, "否(&N)"},
                {QMessageBox::Retry, "重试(&R)"},
                {QMessageBox::Cancel, "取消"}};
  for (const auto& l : labels) {
    if (QAbstractButton* b = mb->button(l.button)) b->setText(QString::fromUtf8(l.text));
  }
}

BoxAnswer ToAnswer(int button, BoxButtons buttons) {
  switch (button) {
    case QMessageBox::Ok:
      return BoxAnswer::kOk;
    case QMessageBox::Yes:
      return BoxAnswer::kYes;
    case QMessageBox::No:
      return BoxAnswer::kNo;
    case QMessageBox::Retry:
      return BoxAnswer::kRetry;
    case QMessageBox::Cancel:
      return BoxAnswer::kCancel;
    default:
      return DismissAnswer(buttons);
  }
}

}  // namespace

BoxAnswer QtBoxPresenter::Exec(QWidget* owner, const Box& box) {
  QMessageBox mb(owner);
  SetUp(&mb, box);
  // Blocks its owner's windows only, so that boxes owned by no window stay
  // answerable.
  if (owner != nullptr) mb.setWindowModality(Qt::WindowModal);
  return ToAnswer(mb.exec(), box.buttons);
}

std::function<void()> QtBoxPresenter::Open(const Box& box, std::function<void(BoxAnswer)> done) {
  auto* mb = new QMessageBox();
  SetUp(mb, box);
  mb->setAttribute(Qt::WA_DeleteOnClose);
  mb->setWindowModality(Qt::NonModal);
  const BoxButtons buttons = box.buttons;
  QObject::connect(mb, &QMessageBox::finished, mb,
                   [done, buttons](int result) { done(ToAnswer(result, buttons)); });
  mb->show();
  // A box that appears by itself (when a download ends) takes the keyboard,
  // so that Return and Esc answer it rather than the window below.
  mb->raise();
  mb->activateWindow();
  QPointer<QMessageBox> guard(mb);
  return [guard] {
    if (guard.isNull()) return;
    QObject::disconnect(guard, &QMessageBox::finished, nullptr, nullptr);
    guard->close();
  };
}

}  // namespace tools
