#include "tools/order-download/download_form.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "sandbox/testing/environment_setting.h"

namespace halvet {
namespace {

TEST(DownloadFormTest, ValidateInputByKind) {
  struct Case {
    int kind;
    const char* begin;
    const char* end;
    const char* settle;
    const char* message;  // nullptr: valid
  } const cases[] = {
      // No check that the range runs forwards.
      {kSettledByTradeDate, "20040102", "20040101", "", nullptr},
      {kSettledByTradeDate, "2004010", "20040101", "", "请输入合法的开始日期"},
      {kSettledByTradeDate, "", "", "", "请输入合法的开始日期"},
      {kSettledByTradeDate, "20040102", "20040431", "", "请输入合法的结束日期"},
      {kSettledBySettleDate, "", "", "20040229", nullptr},
      {kSettledBySettleDate, "20040102", "20040102", "20010229", "请输入合法的结帐日期"},
      // Unsettled orders take no dates; refund dates go as typed, also empty.
      {kUnsettled, "x", "y", "z", nullptr},
      {kRefunds, "", "", "", nullptr},
      {kNoKind, "20040102", "20040102", "20040102", "请选择要下载的订单类型"},
      {4, "20040102", "20040102", "20040102", "请选择要下载的订单类型"},
  };
  for (const Case& c : cases) {
    DownloadForm form;
    form.m_nKind = c.kind;
    form.m_strBeginDate = c.begin;
    form.m_strEndDate = c.end;
    form.m_strSettleDate = c.settle;
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.begin + " " + c.end + " " + c.settle);
    EXPECT_EQ(form.ValidateInput(), c.message == nullptr);
    if (c.message != nullptr) {
      EXPECT_EQ(form.m_strError, c.message);
    }
  }
}

TEST(DownloadFormTest, TrimSpace) {
  EXPECT_EQ(TrimSpace(" \t/x y \r\n"), "/x y");
  EXPECT_EQ(TrimSpace("   "), "");
  EXPECT_EQ(TrimSpace(""), "");
}

// Each test in a fresh current directory, where the configuration file lives.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    char dir[] = "/tmp/halvet-config-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    home_ = std::make_unique<sandbox::EnvironmentSetting>("HOME", "/home/merchant9");
  }
  void TearDown() override {
    std::filesystem::current_path(start_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteConfig(const std::string& content) {
    std::ofstream(kConfigFile, std::ios::binary) << content;
  }
  static std::string ReadConfig() {
    std::ifstream in(kConfigFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Answers the boxes with answer and keeps what they said.
  ShowBox Boxes(BoxAnswer answer) {
    return [this, answer](const Box& box) {
      boxes_.push_back(box);
      return answer;
    };
  }

  std::filesystem::path start_;
  std::string dir_;
  std::unique_ptr<sandbox::EnvironmentSetting> home_;
  std::vector<Box> boxes_;
};

TEST_F(ConfigTest, LoadConfig) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    const char* root;
  } const cases[] = {
      {"no file", nullptr, "/home/merchant9"},
      {"empty file", "", "/home/merchant9"},
      {"written by the tool", "DataRoot=/srv/orders", "/srv/orders"},
      {"two empty lines first", "\n\r\nDataRoot=D:\\orders\r\n", "D:\\orders"},
      {"first non-empty line only blanks", "\n   \nDataRoot=/srv/orders\n", "/home/merchant9"},
      {"no key", "  /srv/orders  ", "/srv/orders"},
      // The value is what follows the first "=", so it reads back as written.
      {"equals sign in the value", "DataRoot=D:\\a=b", "D:\\a=b"},
      {"key not checked, value not trimmed again", "Other= /srv", " /srv"},
      {"Chinese path", "DataRoot=/srv/订单", "/srv/订单"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kConfigFile);
    if (c.content != nullptr) WriteConfig(c.content);
    DownloadForm form;
    form.LoadConfig();
    EXPECT_EQ(form.m_strDataRoot, c.root);
  }
}

// What is no readable configuration leaves the default, and the reading
// neither blocks nor reads more than its bound.
TEST_F(ConfigTest, UnreadableConfigurationLeavesTheDefault) {
  const std::string longLine = "DataRoot=/srv/" + std::string(kMaxConfigBytes, 'x') + "\n";
  const std::string emptyLines(kMaxConfigBytes, '\n');
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* root;
  } const cases[] = {
      {"a directory", [] { std::filesystem::create_directory(kConfigFile); }, "/home/merchant9"},
      {"a link to an endless device",
       [] { std::filesystem::create_symlink("/dev/zero", kConfigFile); }, "/home/merchant9"},
      {"a FIFO nobody writes to", [] { ASSERT_EQ(mkfifo(kConfigFile, 0600), 0); },
       "/home/merchant9"},
      {"a first line longer than the bound", [&] { WriteConfig(longLine); }, "/home/merchant9"},
      {"empty lines up to the bound", [&] { WriteConfig(emptyLines + "DataRoot=/srv\n"); },
       "/home/merchant9"},
      // Only the first line needs to end within the bound.
      {"a short first line of a big file",
       [&] { WriteConfig("DataRoot=/srv/orders\r\n" + longLine + longLine); }, "/srv/orders"},
      {"a last line without its end just within the bound",
       [&] { WriteConfig("\n" + std::string(kMaxConfigBytes - 2, 'y')); },
       nullptr},  // the whole line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kConfigFile);
    c.make();
    // On a thread, so that a reading that blocks fails the test rather than
    // hanging it.
    auto read = std::async(std::launch::async, [] {
      DownloadForm form;
      form.LoadConfig();
      return form.m_strDataRoot;
    });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the reading blocks";
      // Let the blocked reading go.
      const int fd = open(kConfigFile, O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      read.wait();
      continue;
    }
    EXPECT_EQ(read.get(), c.root != nullptr ? c.root : std::string(kMaxConfigBytes - 2, 'y'));
  }
  std::filesystem::remove_all(kConfigFile);
}

TEST_F(ConfigTest, CheckDataDirectoryCreatesOnYes) {
  DownloadForm form;
  form.m_strDataRoot = "/home/merchant9";
  EXPECT_TRUE(form.CheckDataDirectory("  " + dir_ + "/new  ", Boxes(BoxAnswer::kYes)));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "您指定的目录不存在，是否创建该目录？");
  EXPECT_EQ(boxes_[0].caption, "QEL-商户订单下载工具");
  EXPECT_EQ(boxes_[0].buttons, BoxButtons::kYesNo);
  EXPECT_EQ(boxes_[0].icon, BoxIcon::kNone);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/new"));
  EXPECT_EQ(ReadConfig(), "DataRoot=" + dir_ + "/new");
}

TEST_F(ConfigTest, CheckDataDirectoryDeclined) {
  DownloadForm form;
  EXPECT_FALSE(form.CheckDataDirectory(dir_ + "/new", Boxes(BoxAnswer::kNo)));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/new"));
  EXPECT_FALSE(std::filesystem::exists(kConfigFile));
}

TEST_F(ConfigTest, CheckDataDirectoryCreatesOneLevelOnly) {
  DownloadForm form;
  EXPECT_FALSE(form.CheckDataDirectory(dir_ + "/a/b", Boxes(BoxAnswer::kYes)));
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, "创建目录失败，请指定一个合法的目录名！");
  EXPECT_EQ(boxes_[1].icon, BoxIcon::kStop);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a"));
  EXPECT_FALSE(std::filesystem::exists(kConfigFile));
}

TEST_F(ConfigTest, CheckDataDirectoryAcceptsAnExistingFile) {
  std::ofstream(dir_ + "/file.txt") << "x";
  DownloadForm form;
  EXPECT_TRUE(form.CheckDataDirectory(dir_ + "/file.txt", Boxes(BoxAnswer::kNo)));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ReadConfig(), "DataRoot=" + dir_ + "/file.txt");
}

TEST_F(ConfigTest, UnchangedDirectoryLeavesTheFileAlone) {
  WriteConfig("DataRoot=" + dir_ + "\r\n# kept");
  DownloadForm form;
  form.LoadConfig();
  EXPECT_TRUE(form.CheckDataDirectory(" " + dir_, Boxes(BoxAnswer::kNo)));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ReadConfig(), "DataRoot=" + dir_ + "\r\n# kept");
}

TEST_F(ConfigTest, ConfigurationThatCannotBeWritten) {
  // A directory where the file should be cannot be opened for writing.
  ASSERT_EQ(mkdir(kConfigFile, 0777), 0);
  DownloadForm form;
  form.m_strDataRoot = "/elsewhere";
  EXPECT_FALSE(form.CheckDataDirectory(dir_, Boxes(BoxAnswer::kYes)));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "更新配置文件：SysConfig.txt失败！");
  EXPECT_EQ(boxes_[0].icon, BoxIcon::kStop);
}

TEST_F(ConfigTest, WhatTheToolWritesReadsBack) {
  const std::string tricky = dir_ + "/a=b 订单";
  DownloadForm form;
  ASSERT_TRUE(form.CheckDataDirectory(tricky, Boxes(BoxAnswer::kYes)));
  DownloadForm again;
  again.LoadConfig();
  EXPECT_EQ(again.m_strDataRoot, tricky);
}

}  // namespace
}  // namespace halvet
