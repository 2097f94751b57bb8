#include "tools/common/dialog_template.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

namespace tools {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

QFont SongFont() {
  QFont font;
  // The Song face where one is installed, else Debian's CJK fonts.
  font.setFamilies(
      {"SimSun", QString::fromUtf8("宋体"), "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"});
  font.setPointSize(9);
  return font;
}

}  // namespace

DialogTemplate::DialogTemplate(QDialog* dialog, int width, int height) {
  dialog->setFont(SongFont());
  const QFontMetrics metrics(dialog->font());
  // The base width: the alphabet's average character width, rounded.
  baseX_ = (metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)) / 26 + 1) / 2;
  baseY_ = metrics.height();
  dialog->setFixedSize(X(width), Y(height));
}

void DialogTemplate::Place(QWidget* control, int x, int y, int width, int height) const {
  control->setGeometry(X(x), Y(y), X(width), Y(height));
}

int DialogTemplate::X(int units) const { return (units * baseX_ + 2) / 4; }

int DialogTemplate::Y(int units) const { return (units * baseY_ + 4) / 8; }

}  // namespace tools
