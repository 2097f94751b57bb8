/*
 * Turns a template in dialog units into a live dialog. The font comes first: its metrics give the
 * base units, which then scale the dialog's size and every control's rectangle. Each template row
 * becomes one child widget, kept in a list in template order and, if its ID is not negative, in a
 * map by ID. The constructor alone fills these two containers, and the lookups read them.
 */
#include "tools/common/dialog_template.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <cmath>

namespace tools {

namespace {

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // The product is taken in double, so it cannot overflow an int: 57 * 6 / 4 is 85.5, which
  // becomes 86.
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// A null text counts as an empty one.
QString ControlText(const char* text) {
  QString s = QString::fromUtf8(text == nullptr ? "" : text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

QWidget* MakeMultilineEdit(const QString& text, unsigned style, QWidget* parent) {
  auto* edit = new QPlainTextEdit(text, parent);
  edit->setReadOnly(style & kReadOnly);
  // A scroll bar asked for is always there; one not asked for never shows.
  edit->setVerticalScrollBarPolicy((style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy((style & kHScroll) ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode((style & kHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  return edit;
}

QWidget* MakeControl(const ControlTemplate& c, QWidget* parent) {
  const QString text = ControlText(c.text);
  switch (c.kind) {
    case kEdit: {
      // Multi-line edits leave here, so kNumber, kPassword and limit have no effect on them.
      if (c.style & kMultiline) return MakeMultilineEdit(text, c.style, parent);
      auto* edit = new QLineEdit(text, parent);
      if (c.style & kNumber) {
        // The pattern also accepts an empty field. The validator is a child of edit and is deleted
        // with it.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      if (c.style & kPassword) edit->setEchoMode(QLineEdit::Password);
      edit->setReadOnly(c.style & kReadOnly);
      if (c.limit > 0) edit->setMaxLength(c.limit);
      return edit;
    }
    case kStatic: {
      auto* label = new QLabel(text, parent);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment align = (c.style & kCentre) ? Qt::AlignHCenter : Qt::AlignLeft;
      align |= (c.style & kVCentre) ? Qt::AlignVCenter : Qt::AlignTop;
      label->setAlignment(align);
      // A static text wraps at its width unless it is centred vertically.
      label->setWordWrap(!(c.style & kVCentre));
      return label;
    }
    case kGroupBox: {
      auto* group = new QGroupBox(text, parent);
      // A frame only: clicks reach the controls inside it.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      group->setFocusPolicy(Qt::NoFocus);
      return group;
    }
    case kPushButton:
    case kDefPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(c.kind == kDefPushButton);
      return button;
    }
    // The parent is the dialog, not a group box, so by Qt's default all radio buttons of a dialog
    // exclude one another, whatever frame surrounds them.
    case kRadioButton:
      return new QRadioButton(text, parent);
    case kCheckBox:
      return new QCheckBox(text, parent);
    // The label starts empty; the row's text is not used.
    case kIcon:
      return new QLabel(parent);
  }
  // The constructor uses the result unchecked, so a new kind needs its own case above.
  return nullptr;
}

}  // namespace

QFont DialogFont(const char* face, int points) {
  QFont font;
  // The monospaced cut first: like the resources' face it gives Latin
  // characters half the width of Chinese ones, so texts fit where they were
  // laid out.
  font.setFamilies({QString::fromUtf8(face), QStringLiteral("WenQuanYi Zen Hei Mono"),
                    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPointSize(points);
  return font;
}

QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average width of the 52 letters, rounded to the nearest pixel: 338 / 26 = 13, and (13 + 1)
  // / 2 = 7 for an average of 6.5.
  return QSize((width / 26 + 1) / 2, metrics.height());
}

QRect DialogUnitsToPixels(const QRect& dlu, const QSize& base) {
  return QRect(MulDiv(dlu.x(), base.width(), 4), MulDiv(dlu.y(), base.height(), 8),
               MulDiv(dlu.width(), base.width(), 4), MulDiv(dlu.height(), base.height(), 8));
}

ResourceDialog::ResourceDialog(const DialogTemplate& t, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dialog%1").arg(t.id));
  setWindowTitle(QString::fromUtf8(t.caption));
  // CustomizeWindowHint turns off the default title bar hints, so the window asks only for the
  // buttons named here.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (t.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  setWindowFlags(flags);
  const QFont font = DialogFont(t.face, t.points);
  setFont(font);
  base_ = DialogBaseUnits(font);
  setFixedSize(DialogUnitsToPixels(QRect(0, 0, t.cx, t.cy), base_).size());

  QWidget* previous = nullptr;
  for (const ControlTemplate& c : t.controls) {
    // The dialog is the parent and owns the control; controls_ and byId_ only point to it.
    QWidget* w = MakeControl(c, this);
    w->setObjectName(QString::fromUtf8(c.name));
    w->setProperty("resourceId", c.id);
    w->setGeometry(DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), base_));
    controls_.push_back(w);
    // If an ID is repeated, the last control with it wins.
    if (c.id >= 0) byId_[c.id] = w;
    // Labels and frames are passed over, so previous is the last control that Tab can reach.
    if (w->focusPolicy() & Qt::TabFocus) {
      if (previous != nullptr) setTabOrder(previous, w);
      previous = w;
    }
  }
  // Frames lie under the controls they hold.
  for (QWidget* w : controls_) {
    // Each call puts its frame at the very bottom, so of several frames the last in the template
    // ends lowest.
    if (qobject_cast<QGroupBox*>(w) != nullptr) w->lower();
  }
}

QWidget* ResourceDialog::Control(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

QWidget* ResourceDialog::Control(const char* name) const {
  // If a name is repeated, the first control in template order wins.
  for (QWidget* w : controls_) {
    if (w->objectName() == QLatin1String(name)) return w;
  }
  return nullptr;
}

}  // namespace tools
