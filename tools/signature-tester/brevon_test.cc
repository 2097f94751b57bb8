// The signature tester's dialog, driven offscreen as a merchant's developer
// uses it, with the shipped sample and "public.key".
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/fresh_process.h"
#include "tools/common/gbk_text.h"
#include "tools/common/sample_notification.h"
#include "tools/common/testing/dialog_testing.h"
#include "tools/signature-tester/brevon_dialog.h"

namespace {

namespace fs = std::filesystem;
using tools::FromGbk;
using tools::testing::AnswerMessageBox;
using tools::testing::SaveScreenshot;
using tools::testing::TabChain;

constexpr char kTitle[] = "Brevon";
constexpr char kSucceed[] = "succeed!";
constexpr char kNoKeyFile[] = "Failed with message: Can't find public key file";
constexpr char kNotTrusted[] = "Failed with message: This message can NOT be trusted";

// An empty directory of the test's own as the current directory, for as long
// as the object lives.
class ScopedWorkDir {
 public:
  ScopedWorkDir() : previous_(fs::current_path()) {
    char dir[] = "/tmp/brevon-test-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    path_ = dir;
    fs::current_path(path_);
  }
  ~ScopedWorkDir() {
    fs::current_path(previous_);
    fs::remove_all(path_);
  }
  void AddShippedKey() const { fs::copy_file(SHIPPED_PUBLIC_KEY, path_ / "public.key"); }
  void RemoveKey() const { fs::remove(path_ / "public.key"); }

 private:
  fs::path previous_;
  fs::path path_;
};

// Whether the library already holds its bank key: bytes that are no key
// import only when one is held, and change nothing.
bool BankKeyHeld() {
  const unsigned char notAKey = 0;
  return LoadKey(&notAKey, 1) == 1;
}

class BrevonTest : public ::testing::Test {
 protected:
  void SetUp() override { dialog_.show(); }

  // Checks text as typed into the field; the message box's text.
  QString Check(const QString& text, const QString& png = {}) {
    dialog_.m_editNotice->setText(text);
    const auto seen =
        AnswerMessageBox([this] { QTest::mouseClick(dialog_.m_buttonOk, Qt::LeftButton); }, png);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, kTitle);
    EXPECT_EQ(seen.buttons, QStringList{QString::fromUtf8("确定")});
    EXPECT_TRUE(dialog_.isVisible()) << "the button must never end the dialog";
    return seen.text;
  }

  const QString sample_ = FromGbk(tools::kSampleNotification);
  CBrevonDlg dialog_;
};

TEST_F(BrevonTest, StartsWithTheSampleThatNothingUndoes) {
  EXPECT_EQ(std::string(tools::kSampleNotification).size(), 317u);
  EXPECT_EQ(dialog_.windowTitle(), kTitle);
  EXPECT_EQ(dialog_.m_editNotice->text(), sample_);
  EXPECT_FALSE(dialog_.m_editNotice->isUndoAvailable());
  EXPECT_EQ(dialog_.m_buttonOk->text(), QString::fromUtf8("确定"));
  EXPECT_TRUE(dialog_.m_buttonOk->isDefault());
  const std::vector<std::string> chain = {"IDC_NOTICE", "IDOK"};
  EXPECT_EQ(TabChain(dialog_), chain);
  SaveScreenshot(&dialog_, "brevon-dialog");
}

// The whole life of the bank key in one process: the library imports the
// first key it can read and keeps it until the program ends.
TEST_F(BrevonTest, KeyFileFromTheCurrentDirectoryKeptOnceLoaded) {
  SANDBOX_NEEDS_FRESH_PROCESS(!BankKeyHeld(), "the first bank key of the process");
  ScopedWorkDir dir;
  EXPECT_EQ(Check(sample_, "brevon-no-key-file"), kNoKeyFile);
  // No "&": refused before the key file is looked at.
  EXPECT_EQ(Check(""), kNotTrusted);

  dir.AddShippedKey();
  EXPECT_EQ(Check(sample_, "brevon-succeed"), kSucceed);
  EXPECT_EQ(Check(""), kNotTrusted);

  const struct {
    const char* from;
    const char* to;
  } changes[] = {
      {"Succeed=Y", "Succeed=N"},
      {"BillNo=000000", "BillNo=000001"},
      {"Amount=12.00", "Amount=12.01"},
      {"Date=20001221", "Date=20001222"},
      {"付款", "付费"},
      {"接受.", "接受,"},
  };
  for (const auto& change : changes) {
    QString changed = sample_;
    ASSERT_GE(changed.indexOf(QString::fromUtf8(change.from)), 0) << change.from;
    changed.replace(QString::fromUtf8(change.from), QString::fromUtf8(change.to));
    EXPECT_EQ(Check(changed, "brevon-not-trusted"), kNotTrusted) << change.to;
    EXPECT_EQ(Check(sample_), kSucceed) << "after " << change.to;
  }

  dir.RemoveKey();
  EXPECT_EQ(Check(sample_), kSucceed);
}

TEST_F(BrevonTest, EnterChecksAndEscapeCloses) {
  ScopedWorkDir dir;
  dir.AddShippedKey();
  const auto seen = AnswerMessageBox([this] { QTest::keyClick(&dialog_, Qt::Key_Return); });
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, kSucceed);
  EXPECT_TRUE(dialog_.isVisible());
  QTest::keyClick(&dialog_, Qt::Key_Escape);
  EXPECT_FALSE(dialog_.isVisible());
}

}  // namespace
