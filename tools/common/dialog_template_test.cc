/*
 * Checks the unit conversion, the dialog font and a whole dialog built from one sample template.
 * The conversion runs first with fixed base units, whose results depend on no font, then with the
 * metrics of the real one. The font test needs a WenQuanYi font or the named face on the machine.
 * The dialog test compares each widget with its template row, then looks at what each kind and
 * style adds, and ends with stacking and tab order.
 */
#include "tools/common/dialog_template.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>

#include "gtest/gtest.h"
#include "tools/common/testing/dialog_testing.h"

namespace tools {
namespace {

using testing::TabChain;

TEST(DialogUnitsTest, ConvertedFromTheFontsMetrics) {
  // The classic 9-point dialog font: base units 6 by 12 pixels.
  EXPECT_EQ(DialogUnitsToPixels(QRect(57, 33, 97, 14), QSize(6, 12)), QRect(86, 50, 146, 21));
  // 183 * 12 / 8 = 274.5 becomes 275, while 188 * 6 / 4 = 282 is exact.
  EXPECT_EQ(DialogUnitsToPixels(QRect(0, 0, 188, 183), QSize(6, 12)), QRect(0, 0, 282, 275));
  // Halves round up: 7 * 6 / 4 = 10.5, 3 * 12 / 8 = 4.5.
  EXPECT_EQ(DialogUnitsToPixels(QRect(7, 3, 1, 1), QSize(6, 12)), QRect(11, 5, 2, 2));
  const QFont font = DialogFont("宋体", 9);
  const QSize base = DialogBaseUnits(font);
  const QFontMetrics metrics(font);
  EXPECT_EQ(base.height(), metrics.height());
  EXPECT_GT(base.width(), 0);
  // Both sides are scaled by the 52 letters to avoid a division. Rounding to a whole pixel costs
  // at most 26 here: an advance of 338 gives a base of 7, and 7 * 52 = 364.
  EXPECT_LE(
      std::abs(base.width() * 52 - metrics.horizontalAdvance(QStringLiteral(
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
      52);
}

TEST(DialogFontTest, ChineseFallsBackToTheInstalledFont) {
  const QFont font = DialogFont("宋体", 9);
  EXPECT_EQ(font.pointSize(), 9);
  EXPECT_TRUE(font.families().contains(QStringLiteral("WenQuanYi Zen Hei")));
  // No "宋体" here: the font actually used is the fallback, which has the characters.
  const QFontInfo info(font);
  EXPECT_TRUE(info.family().startsWith(QStringLiteral("WenQuanYi")) ||
              info.family() == QStringLiteral("宋体"))
      << info.family().toStdString();
  // The fallback must really have the glyph, not just the expected name.
  EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x8BA2)));  // 订
  // Like the face the dialogs were laid out in, Latin characters take half
  // the width of Chinese ones.
  const QFontMetrics metrics(font);
  // One narrow and one wide letter: in a proportional font they would hardly add up to exactly one
  // Chinese character.
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iW")),
            metrics.horizontalAdvance(QString::fromUtf8("订")));
}

// One control of each kind and style.
const DialogTemplate& Sample() {
  // Static, so the returned reference stays valid. The order of the rows matters, as Controls()
  // and the Tab chain are checked against it. FRAME, BANNER and ICON have no ID and can be found
  // by name only.
  static const DialogTemplate t = {
      200,
      "样本",
      200,
      120,
      "宋体",
      9,
      true,
      {
          {"FRAME", -1, kGroupBox, 2, 2, 196, 116, "", kNoStyle, 0},
          {"LABEL", 1001, kStatic, 7, 7, 40, 8, "标签：", kNoStyle, 0},
          {"BANNER", -1, kStatic, 50, 7, 60, 14, "横幅", kCentre | kVCentre, 0},
          {"DIGITS", 1002, kEdit, 7, 20, 40, 12, "12", kNumber, 4},
          {"SECRET", 1003, kEdit, 50, 20, 40, 12, "", kNumber | kPassword, 6},
          {"SHOWN", 1004, kEdit, 93, 20, 40, 12, "x", kReadOnly, 0},
          {"NOTES", 1005, kEdit, 7, 35, 90, 30, "", kMultiline | kReadOnly, 0},
          {"PAGE", 1006, kEdit, 100, 35, 90, 30, "", kMultiline | kVScroll | kHScroll, 0},
          {"CHOICE", 1007, kRadioButton, 7, 70, 50, 10, "选择", kNoStyle, 0},
          {"FLAG", 1008, kCheckBox, 60, 70, 50, 10, "标记", kNoStyle, 0},
          {"IDOK", 1, kDefPushButton, 7, 95, 50, 14, "确定", kNoStyle, 0},
          {"IDCANCEL", 2, kPushButton, 60, 95, 50, 14, "取消", kNoStyle, 0},
          {"ICON", -1, kIcon, 170, 90, 20, 20, "", kNoStyle, 0},
      }};
  return t;
}

TEST(ResourceDialogTest, BuildsEachControlAsItsTemplateSays) {
  ResourceDialog d(Sample(), nullptr);
  // A child counts as visible only once its window is shown, which the scroll bar checks below
  // rely on.
  d.show();
  EXPECT_EQ(d.objectName(), QStringLiteral("dialog200"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("样本"));
  EXPECT_TRUE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(d.font(), DialogFont("宋体", 9));
  EXPECT_EQ(d.size(), DialogUnitsToPixels(QRect(0, 0, 200, 120), d.BaseUnits()).size());
  // Equal limits mean that the user cannot resize the dialog.
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  // Fatal, because the loop indexes both lists with the same i.
  ASSERT_EQ(d.Controls().size(), Sample().controls.size());
  for (std::size_t i = 0; i < Sample().controls.size(); ++i) {
    const ControlTemplate& c = Sample().controls[i];
    QWidget* w = d.Controls()[i];
    EXPECT_EQ(w->objectName(), QString::fromUtf8(c.name));
    EXPECT_EQ(w->geometry(), DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), d.BaseUnits()))
        << c.name;
    EXPECT_EQ(d.Control(c.name), w);
    if (c.id >= 0) {
      EXPECT_EQ(d.Control(c.id), w) << c.name;
    }
  }
  EXPECT_EQ(d.Control(999), nullptr);
  EXPECT_EQ(d.Control("NONE"), nullptr);

  // Statics: left and wrapped, or centred both ways on one line.
  EXPECT_EQ(d.Item<QLabel>(1001)->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_TRUE(d.Item<QLabel>(1001)->wordWrap());
  auto* banner = qobject_cast<QLabel*>(d.Control("BANNER"));
  EXPECT_EQ(banner->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(banner->wordWrap());

  // One-line edits: digits, limits, password, read-only.
  auto* digits = d.Item<QLineEdit>(1002);
  EXPECT_EQ(digits->text(), QStringLiteral("12"));
  EXPECT_EQ(digits->maxLength(), 4);
  // Typed after "12": 3 fits, a is refused by the validator, 4 fills the limit of four, and 5 and
  // 6 are dropped.
  QTest::keyClicks(digits, QStringLiteral("3a456"));
  EXPECT_EQ(digits->text(), QStringLiteral("1234"));
  auto* secret = d.Item<QLineEdit>(1003);
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  EXPECT_EQ(secret->maxLength(), 6);
  EXPECT_FALSE(secret->isReadOnly());
  EXPECT_TRUE(d.Item<QLineEdit>(1004)->isReadOnly());
  EXPECT_EQ(d.Item<QLineEdit>(1004)->validator(), nullptr);
  // A limit of 0 leaves QLineEdit's own maximum in place.
  EXPECT_EQ(d.Item<QLineEdit>(1004)->maxLength(), 32767);

  // Multi-line edits: wrapped without scroll bars, or scrolled both ways.
  auto* notes = d.Item<QPlainTextEdit>(1005);
  // Item gives null when the control is of another class, and the lines below dereference it.
  ASSERT_NE(notes, nullptr);
  EXPECT_TRUE(notes->isReadOnly());
  EXPECT_EQ(notes->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(notes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(notes->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  auto* page = d.Item<QPlainTextEdit>(1006);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isReadOnly());
  EXPECT_EQ(page->lineWrapMode(), QPlainTextEdit::NoWrap);
  // The page is empty, so its bars show only because the policy keeps them always on.
  EXPECT_TRUE(page->verticalScrollBar()->isVisible());
  EXPECT_TRUE(page->horizontalScrollBar()->isVisible());

  EXPECT_NE(d.Item<QRadioButton>(1007), nullptr);
  EXPECT_NE(d.Item<QCheckBox>(1008), nullptr);
  EXPECT_TRUE(d.Item<QPushButton>(1)->isDefault());
  EXPECT_FALSE(d.Item<QPushButton>(2)->isDefault());

  // The frame lies under the controls and lets clicks through to them.
  auto* frame = qobject_cast<QGroupBox*>(d.Control("FRAME"));
  EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
  // Qt keeps sibling widgets in stacking order, so index 0 is the bottom.
  EXPECT_EQ(d.children().indexOf(frame), 0);

  // Tab visits the controls that take the focus in template order.
  const std::vector<std::string> chain = {"DIGITS", "SECRET", "SHOWN", "NOTES",   "PAGE",
                                          "CHOICE", "FLAG",   "IDOK",  "IDCANCEL"};
  // Nine of the thirteen rows: the frame, the two statics and the icon take no focus, while the
  // read-only edits still do.
  EXPECT_EQ(TabChain(d), chain);
}

}  // namespace
}  // namespace tools
