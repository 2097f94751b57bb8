// The dialogs offscreen: what the resources say of them, their own
// behaviour, and a screenshot of each.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <QValidator>
#include <filesystem>
#include <fstream>
#include <optional>

#include "about_dlg.h"
#include "download_dlg.h"
#include "gtest/gtest.h"
#include "help_dlg.h"
#include "login_dlg.h"
#include "select_dir_dlg.h"
#include "tools/common/testing/dialog_testing.h"
#include "tools/order-download/testing/scripted_boxes.h"

namespace halvet {
namespace {

using tools::ResourceDialog;
using tools::testing::SaveScreenshot;
using tools::testing::TabChain;
using tools::testing::WhenModal;

// Dialog units depend on the dialog's font, so an expected rectangle is converted with the base
// units of the dialog under test instead of being written in pixels.
QRect Px(const ResourceDialog& d, int x, int y, int cx, int cy) {
  return tools::DialogUnitsToPixels(QRect(x, y, cx, cy), d.BaseUnits());
}

// Tries the kinds of widget that carry text in turn. A null or other widget gives an empty string,
// so a missing control fails the comparison with its caption instead of crashing the test.
QString Text(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return QString();
}

// Asks the validator directly, without typing. An edit without a validator counts as taking
// anything. The letters must come out as Invalid, not Intermediate, because a line edit still lets
// Intermediate text be typed.
bool AcceptsOnlyDigits(QLineEdit* edit) {
  const QValidator* v = edit->validator();
  if (v == nullptr) return false;
  // Named variables, because validate takes both the text and the position by non-const reference.
  QString digits = QStringLiteral("0123"), letters = QStringLiteral("a1.");
  int pos = 0;
  return v->validate(digits, pos) == QValidator::Acceptable &&
         v->validate(letters, pos) == QValidator::Invalid;
}

TEST(LoginDialogTest, FollowsTheResource) {
  ScriptedBoxes boxes;
  CLoginDlg dlg(boxes);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("QEL-商户订单下载工具"));
  EXPECT_EQ(dlg.size(), Px(dlg, 0, 0, 188, 183).size());
  struct Edit {
    int id;
    QRect dlu;
    int limit;
    bool digits;
    bool password;
  } const edits[] = {
      {IDC_BRANCH_NO, {57, 33, 97, 14}, 4, true, false},
      {IDC_MERCHANT_NO, {57, 59, 98, 14}, 6, true, false},
      {IDC_USER_NO, {57, 85, 98, 14}, 4, true, false},
      {IDC_PASSWORD, {57, 111, 98, 14}, 6, true, true},
      {IDC_PROXY, {57, 137, 63, 14}, 32767, false, false},
      {IDC_PROXY_PORT, {123, 137, 32, 14}, 32767, true, false},
  };
  // 32767 is the default maxLength of a QLineEdit, so the two proxy rows expect no limit beyond
  // Qt's own. Only the proxy's name may hold characters other than digits; its port may not.
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.id);
    auto* edit = dlg.Item<QLineEdit>(e.id);
    // Ends the test at a missing field, since the lines below dereference the pointer.
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), Px(dlg, e.dlu.x(), e.dlu.y(), e.dlu.width(), e.dlu.height()));
    EXPECT_EQ(edit->maxLength(), e.limit);
    EXPECT_EQ(AcceptsOnlyDigits(edit), e.digits);
    EXPECT_EQ(edit->echoMode() == QLineEdit::Password, e.password);
  }
  const std::vector<std::string> chain = {"IDC_BRANCH_NO", "IDC_MERCHANT_NO", "IDC_USER_NO",
                                          "IDC_PASSWORD",  "IDC_PROXY",       "IDC_PROXY_PORT",
                                          "IDC_LOGIN",     "IDCANCEL"};
  // The whole list is compared, so a control added to the tab order, dropped from it or moved
  // within it fails here.
  EXPECT_EQ(TabChain(dlg), chain);
  auto* login = dlg.Item<QPushButton>(IDC_LOGIN);
  EXPECT_TRUE(login->isDefault());
  EXPECT_FALSE(dlg.Item<QPushButton>(2)->isDefault());
  EXPECT_EQ(login->text(), QStringLiteral("登录"));
  EXPECT_EQ(login->geometry(), Px(dlg, 57, 162, 50, 14));
  EXPECT_EQ(Text(dlg.Control("IDC_BANNER")), QStringLiteral("Tamsor网上支付 － 商户订单下载工具"));
  EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control("IDC_BANNER"))->alignment(), Qt::AlignCenter);
  const struct {
    int id;
    const char* text;
  } labels[] = {{1001, "分行号："},
                {1002, "商户号："},
                {1004, "商户密码："},
                {1007, "代理服务器："},
                {1010, "用户号："}};
  for (const auto& l : labels) EXPECT_EQ(Text(dlg.Control(l.id)), QString::fromUtf8(l.text));

  // A fresh dialog: "9999" as the user number, the other fields empty.
  EXPECT_EQ(dlg.Item<QLineEdit>(IDC_USER_NO)->text(), QStringLiteral("9999"));
  EXPECT_TRUE(dlg.Item<QLineEdit>(IDC_BRANCH_NO)->text().isEmpty());
  // Typing: the number fields refuse other characters and stop at their limit.
  QTest::keyClicks(dlg.Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("07a5512"));
  // Of "07a5512" the "a" is refused, "0", "7", "5" and "5" fill the four places, and the final "1"
  // and "2" find no room.
  EXPECT_EQ(dlg.Item<QLineEdit>(IDC_BRANCH_NO)->text(), QStringLiteral("0755"));
  QTest::keyClicks(dlg.Item<QLineEdit>(IDC_PROXY), QStringLiteral("proxy.example"));
  EXPECT_EQ(dlg.Item<QLineEdit>(IDC_PROXY)->text(), QStringLiteral("proxy.example"));
  SaveScreenshot(&dlg, QStringLiteral("login"));
}

TEST(LoginDialogTest, FailedChecksShowTheirMessageAndLeaveTheButtonEnabled) {
  ScriptedBoxes boxes;
  CLoginDlg dlg(boxes);
  dlg.show();
  // One digit short of the field's limit of four. The number is refused as invalid, while the
  // empty field further down gets a different text that asks for one.
  QTest::keyClicks(dlg.Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("123"));
  QTest::mouseClick(dlg.Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].box.text, "登录失败：\r\n无效分行号,请重新登录!");
  EXPECT_EQ(boxes.shown[0].box.caption, "QEL-商户订单下载工具");
  EXPECT_EQ(boxes.shown[0].box.icon, BoxIcon::kStop);
  EXPECT_TRUE(boxes.shown[0].owned);
  EXPECT_TRUE(dlg.Item<QPushButton>(IDC_LOGIN)->isEnabled());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Item<QLineEdit>(IDC_BRANCH_NO)->text(), QStringLiteral("123"));
  // Enter presses the default button.
  dlg.Item<QLineEdit>(IDC_BRANCH_NO)->clear();
  QTest::keyClick(dlg.Item<QLineEdit>(IDC_BRANCH_NO), Qt::Key_Return);
  // The list keeps the earlier box, so the second failure is entry 1 and the count is two.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].box.text, "登录失败：\r\n请输入分行号!");
}

TEST(LoginDialogTest, WindowMenuOpensTheAboutBox) {
  ScriptedBoxes boxes;
  CLoginDlg dlg(boxes);
  dlg.show();
  // Under this policy Qt builds the context menu from the widget's own actions, so the separator
  // and the about action checked below are the whole menu.
  EXPECT_EQ(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_EQ(dlg.actions().size(), 2);
  EXPECT_TRUE(dlg.actions()[0]->isSeparator());
  EXPECT_EQ(dlg.aboutAction()->text(), QStringLiteral("关于 Halvet(&A)..."));
  bool shown = false;
  // Registered before the action is triggered: the about box is modal and trigger returns only
  // after it has closed. The checks and the click that closes it therefore have to run while it is
  // open.
  WhenModal<CAboutDlg>([&](CAboutDlg* about) {
    shown = true;
    EXPECT_EQ(about->windowTitle(), QStringLiteral("QEL-商户订单下载工具"));
    EXPECT_EQ(about->size(), Px(*about, 0, 0, 235, 55).size());
    EXPECT_FALSE(qobject_cast<QLabel*>(about->Control("IDR_MAINFRAME"))->pixmap().isNull());
    SaveScreenshot(about, QStringLiteral("about"));
    QTest::mouseClick(about->Item<QPushButton>(1), Qt::LeftButton);
  });
  dlg.aboutAction()->trigger();
  // Without this flag a box that never opened would pass, as none of the checks in the callback
  // would have run.
  EXPECT_TRUE(shown);
}

TEST(DownloadDialogTest, FollowsTheResource) {
  ScriptedBoxes boxes;
  CDownloadDlg dlg(boxes);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("QEL-商户订单下载工具"));
  EXPECT_EQ(dlg.size(), Px(dlg, 0, 0, 224, 235).size());
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
  const std::vector<std::string> chain = {
      "IDC_BY_TRADE_DATE", "IDC_BY_SETTLE_DATE", "IDC_UNSETTLED", "IDC_REFUNDS",
      "IDC_KEEP_SERIAL",   "IDC_BEGIN_DATE",     "IDC_END_DATE",  "IDC_SETTLE_DATE",
      "IDC_REFUND_BEGIN",  "IDC_REFUND_END",     "IDOK",          "IDCANCEL",
      "IDC_HELP_BUTTON"};
  EXPECT_EQ(TabChain(dlg), chain);
  const struct {
    int id;
    int limit;
  } edits[] = {{IDC_BEGIN_DATE, 8},
               {IDC_END_DATE, 8},
               {IDC_SETTLE_DATE, 8},
               {IDC_REFUND_BEGIN, 32767},
               {IDC_REFUND_END, 32767}};
  // The trade and settlement dates stop at eight digits, the length of a date such as 20040229.
  // The two refund fields keep Qt's default limit and are held to digits alone.
  for (const auto& e : edits) {
    auto* edit = dlg.Item<QLineEdit>(e.id);
    EXPECT_EQ(edit->maxLength(), e.limit);
    EXPECT_TRUE(AcceptsOnlyDigits(edit));
  }
  EXPECT_EQ(dlg.Control(IDC_SETTLE_DATE)->geometry(), Px(dlg, 89, 75, 47, 12));
  EXPECT_EQ(dlg.Control(IDC_STATUS)->geometry(), Px(dlg, 7, 214, 210, 8));
  EXPECT_TRUE(dlg.Item<QPushButton>(1)->isDefault());
  EXPECT_EQ(Text(dlg.Control(1)), QStringLiteral("下载订单"));
  EXPECT_EQ(Text(dlg.Control(2)), QStringLiteral("关  闭"));
  EXPECT_EQ(Text(dlg.Control(IDC_HELP_BUTTON)), QStringLiteral("帮  助"));
  EXPECT_EQ(Text(dlg.Control(IDC_BY_TRADE_DATE)), QStringLiteral("按交易日下载帐结帐订单"));
  EXPECT_EQ(Text(dlg.Control(IDC_KEEP_SERIAL)),
            QStringLiteral("保留银行流水号（仅对已结帐定单有效）"));
  // The frame lets clicks through to the controls it holds.
  for (QWidget* w : dlg.Controls()) {
    if (qobject_cast<QGroupBox*>(w) != nullptr) {
      EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
  }

  // A new dialog: the first kind, only its dates enabled, the box clear, no status.
  EXPECT_TRUE(dlg.Item<QRadioButton>(IDC_BY_TRADE_DATE)->isChecked());
  EXPECT_FALSE(dlg.Item<QCheckBox>(IDC_KEEP_SERIAL)->isChecked());
  EXPECT_TRUE(Text(dlg.Control(IDC_STATUS)).isEmpty());
  EXPECT_FALSE(dlg.busy());
  SaveScreenshot(&dlg, QStringLiteral("download"));

  const struct {
    int radio;
    bool begin, end, settle, refundBegin, refundEnd;
  } enabling[] = {
      {IDC_BY_SETTLE_DATE, false, false, true, false, false},
      {IDC_UNSETTLED, false, false, false, false, false},
      {IDC_REFUNDS, false, false, false, true, true},
      {IDC_BY_TRADE_DATE, true, true, false, false, false},
  };
  // The first kind starts out checked, so its row comes last: by then another kind is chosen, and
  // the click has to enable the two trade dates again and disable the refund dates.
  for (const auto& e : enabling) {
    SCOPED_TRACE(e.radio);
    QTest::mouseClick(dlg.Item<QRadioButton>(e.radio), Qt::LeftButton);
    EXPECT_EQ(dlg.Control(IDC_BEGIN_DATE)->isEnabled(), e.begin);
    EXPECT_EQ(dlg.Control(IDC_END_DATE)->isEnabled(), e.end);
    EXPECT_EQ(dlg.Control(IDC_SETTLE_DATE)->isEnabled(), e.settle);
    EXPECT_EQ(dlg.Control(IDC_REFUND_BEGIN)->isEnabled(), e.refundBegin);
    EXPECT_EQ(dlg.Control(IDC_REFUND_END)->isEnabled(), e.refundEnd);
    // The box stays enabled for every kind, although its caption says that it only matters for
    // settled orders.
    EXPECT_TRUE(dlg.Control(IDC_KEEP_SERIAL)->isEnabled());
  }
}

TEST(DownloadDialogTest, InvalidDatesStopBeforeTheDirectory) {
  ScriptedBoxes boxes;
  CDownloadDlg dlg(boxes);
  dlg.show();
  // 2004 is a leap year, so 29 February is a real date and the begin date passes. April has 30
  // days, so 20040431 is the one refused, and the message names the end date.
  QTest::keyClicks(dlg.Item<QLineEdit>(IDC_BEGIN_DATE), QStringLiteral("20040229"));
  QTest::keyClicks(dlg.Item<QLineEdit>(IDC_END_DATE), QStringLiteral("20040431"));
  QTest::mouseClick(dlg.Item<QPushButton>(1), Qt::LeftButton);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].box.text, "请输入合法的结束日期");
  EXPECT_EQ(boxes.shown[0].box.icon, BoxIcon::kStop);
  EXPECT_TRUE(boxes.shown[0].owned);
  // The directory dialog would be modal, so none being active shows that the check stopped the
  // download before asking for a directory.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(dlg.busy());
}

TEST(DownloadDialogTest, CancelledDirectoryLeavesEverythingAsItWas) {
  const auto start = std::filesystem::current_path();
  // A writable array, because mkdtemp replaces the X's in place with the name it made.
  char dir[] = "/tmp/halvet-cancel-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Entered before the dialog is made, so that a SysConfig.txt found here at the end can only come
  // from this test.
  std::filesystem::current_path(dir);
  {
    ScriptedBoxes boxes;
    CDownloadDlg dlg(boxes);
    dlg.show();
    // This kind has no date field enabled, so the button goes straight on to the directory without
    // anything typed.
    QTest::mouseClick(dlg.Item<QRadioButton>(IDC_UNSETTLED), Qt::LeftButton);
    bool asked = false;
    WhenModal<CSelectDirDlg>([&](CSelectDirDlg* select) {
      asked = true;
      // The directory in force is offered.
      EXPECT_EQ(select->Item<QLineEdit>(IDC_DIRECTORY)->text().toStdString(),
                dlg.form().m_strDataRoot);
      // The path is changed before Cancel is pressed, so that there is an edit to throw away.
      select->Item<QLineEdit>(IDC_DIRECTORY)->setText(QStringLiteral("/tmp"));
      QTest::mouseClick(select->Item<QPushButton>(2), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.Item<QPushButton>(1), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(dlg.busy());
    EXPECT_TRUE(dlg.Item<QPushButton>(1)->isEnabled());
  }
  // Checked after the inner block, when the dialog has been destroyed too, so a file written on
  // its way out would also be found.
  EXPECT_FALSE(std::filesystem::exists(std::string(dir) + "/SysConfig.txt"));
  // Goes back before the removal; otherwise the process would be left in a directory that no
  // longer exists.
  std::filesystem::current_path(start);
  std::filesystem::remove_all(dir);
}

TEST(DownloadDialogTest, ClosingAsks) {
  ScriptedBoxes boxes;
  CDownloadDlg dlg(boxes);
  dlg.show();
  boxes.answer = [](const Box&) { return BoxAnswer::kNo; };
  // Button 2 is Cancel, here captioned as the close button. The scripted No has to keep the dialog
  // open.
  QTest::mouseClick(dlg.Item<QPushButton>(2), Qt::LeftButton);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].box.text, "您确认要退出吗？");
  EXPECT_EQ(boxes.shown[0].box.buttons, BoxButtons::kYesNo);
  EXPECT_TRUE(dlg.isVisible());
  // Esc asks too; Yes ends the dialog.
  boxes.answer = [](const Box&) { return BoxAnswer::kYes; };
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_FALSE(dlg.isVisible());
  // Yes to the question still ends the dialog as a cancel, not as OK.
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(DownloadDialogTest, HelpButtonOpensTheHelp) {
  ScriptedBoxes boxes;
  CDownloadDlg dlg(boxes);
  dlg.show();
  bool shown = false;
  WhenModal<CHelpDlg>([&](CHelpDlg* help) {
    shown = true;
    // Closing the help is also what lets the click on the help button below return.
    QTest::mouseClick(help->Item<QPushButton>(IDC_HELP_OK), Qt::LeftButton);
  });
  QTest::mouseClick(dlg.Item<QPushButton>(IDC_HELP_BUTTON), Qt::LeftButton);
  EXPECT_TRUE(shown);
}

TEST(HelpDialogTest, FollowsTheResourceAndItsButtonCloses) {
  CHelpDlg help;
  help.show();
  EXPECT_EQ(help.windowTitle(), QStringLiteral("QEL-商户订单下载工具-帮助"));
  EXPECT_EQ(help.size(), Px(help, 0, 0, 245, 307).size());
  std::vector<QString> texts;
  // Keeps the labels only, in the order of Controls. Each holds one numbered point, so point n is
  // at index n - 1: texts[7] starts with "8." and texts[9] with "10.".
  for (QWidget* w : help.Controls()) {
    if (qobject_cast<QLabel*>(w) != nullptr) texts.push_back(Text(w));
  }
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], QStringLiteral("1.输入日期例子：2004年1月2日，请输入20040102"));
  EXPECT_EQ(texts[7], QStringLiteral("8.卡类型取值为：\n  02：Orlisk 03：信用卡 04：其他行的卡"));
  EXPECT_TRUE(texts[9].startsWith(QStringLiteral("10.退款数据文件格式为：\n")));
  auto* ok = help.Item<QPushButton>(IDC_HELP_OK);
  EXPECT_EQ(ok->text(), QStringLiteral("确定"));
  EXPECT_EQ(ok->geometry(), Px(help, 97, 286, 50, 14));
  SaveScreenshot(&help, QStringLiteral("help"));
  // Not IDOK, and still it ends the dialog as OK.
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_FALSE(help.isVisible());
  EXPECT_EQ(help.result(), QDialog::Accepted);
  // Esc ends it as Cancel.
  help.show();
  QTest::keyClick(&help, Qt::Key_Escape);
  EXPECT_EQ(help.result(), QDialog::Rejected);
}

TEST(SelectDirDialogTest, FollowsTheResource) {
  CSelectDirDlg select;
  // The member works both ways: set before show it fills the field, and after OK it holds what the
  // field contained.
  select.m_strDir = QStringLiteral("/srv/orders");
  select.show();
  EXPECT_EQ(select.size(), Px(select, 0, 0, 245, 71).size());
  EXPECT_TRUE(select.acceptDrops());
  EXPECT_EQ(select.Item<QLineEdit>(IDC_DIRECTORY)->text(), QStringLiteral("/srv/orders"));
  // No validator, since a path may hold any character.
  EXPECT_EQ(select.Item<QLineEdit>(IDC_DIRECTORY)->validator(), nullptr);
  EXPECT_TRUE(select.Item<QPushButton>(1)->isDefault());
  const std::vector<std::string> chain = {"IDOK", "IDCANCEL", "IDC_DIRECTORY"};
  EXPECT_EQ(TabChain(select), chain);
  SaveScreenshot(&select, QStringLiteral("select-directory"));
  select.Item<QLineEdit>(IDC_DIRECTORY)->setText(QStringLiteral("/srv/other"));
  // Return in the field presses the default button, which is OK.
  QTest::keyClick(select.Item<QLineEdit>(IDC_DIRECTORY), Qt::Key_Return);
  EXPECT_EQ(select.result(), QDialog::Accepted);
  EXPECT_EQ(select.m_strDir, QStringLiteral("/srv/other"));
}

TEST(SelectDirDialogTest, DroppingNamesTheFolder) {
  char dir[] = "/tmp/halvet-drop-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const QString folder = QString::fromUtf8(dir);
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before it is dropped.
  std::ofstream(std::string(dir) + "/y.txt") << "x";
  const struct {
    QList<QUrl> urls;
    QString expected;
  } cases[] = {
      {{QUrl::fromLocalFile(folder + QStringLiteral("/y.txt"))}, folder},
      {{QUrl::fromLocalFile(folder)}, folder},
      // Only the first item counts.
      {{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(QStringLiteral("/usr"))}, folder},
  };
  for (const auto& c : cases) {
    // A new dialog for each case. They all expect the same folder, so with a shared dialog a drop
    // that did nothing would pass on the result of the case before.
    CSelectDirDlg select;
    select.show();
    // Both events only point to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls(c.urls);
    const QPointF at(select.width() / 2.0, select.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&select, &enter);
    // In a real drag Qt delivers the drop only to a widget that accepted the enter. Events sent by
    // hand skip that condition, so acceptance is checked by itself.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&select, &drop);
    EXPECT_EQ(select.m_strDir, c.expected);
    EXPECT_EQ(select.Item<QLineEdit>(IDC_DIRECTORY)->text(), c.expected);
  }
  // A file directly under the root: the part before its last slash is empty, and the result must
  // still be "/".
  EXPECT_EQ(DroppedDirectory(QStringLiteral("/y.txt")), QStringLiteral("/"));
  std::filesystem::remove_all(dir);
}

TEST(MessageBoxTest, RealBoxOwnedByADialog) {
  CHelpDlg owner;
  owner.show();
  QtBoxPresenter presenter;
  // Set up before Exec, which blocks until the box is answered; the click at the end is that
  // answer.
  WhenModal<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("QEL-商户订单下载工具"));
    // The text is handed over with "\r\n" and shown with "\n" alone.
    EXPECT_EQ(box->text(), QStringLiteral("下载未完成，\n您确认要退出吗？"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    SaveScreenshot(box, QStringLiteral("message-box"));
    // No is not the default button, so the result shows that the answer follows the button
    // pressed.
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  EXPECT_EQ(presenter.Exec(&owner, {"下载未完成，\r\n您确认要退出吗？", "QEL-商户订单下载工具",
                                    BoxButtons::kYesNo, BoxIcon::kNone}),
            BoxAnswer::kNo);
}

TEST(MessageBoxTest, RealBoxOwnedByNoWindowLeavesTheDialogsUsable) {
  QtBoxPresenter presenter;
  // Empty until the callback runs, which tells "no answer yet" from any real answer.
  std::optional<BoxAnswer> answer;
  presenter.Open(
      {"下载定单出错：Communication failed", "Halvet", BoxButtons::kRetryCancel, BoxIcon::kNone},
      [&](BoxAnswer a) { answer = a; });
  QMessageBox* box = nullptr;
  // Open returns while the box is still up and the box is not modal, so it is looked for among the
  // top-level windows. Hidden boxes are passed over.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* mb = qobject_cast<QMessageBox*>(w); mb != nullptr && mb->isVisible()) box = mb;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Halvet"));
  SaveScreenshot(box, QStringLiteral("retry-box"));
  QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
  // The callback has already run when the click returns, so no event processing is needed in
  // between.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, BoxAnswer::kRetry);

  // Closed by the program: no answer comes.
  answer.reset();
  // Open hands back a function that takes the box down from code.
  const auto dismiss =
      presenter.Open({"x", "y", BoxButtons::kOk, BoxIcon::kStop}, [&](BoxAnswer a) { answer = a; });
  dismiss();
  // Gives events queued by the dismissal their turn, so that a late answer would be caught as
  // well.
  QApplication::processEvents();
  EXPECT_FALSE(answer.has_value());
}

}  // namespace
}  // namespace halvet
