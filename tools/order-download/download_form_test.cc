#include "tools/order-download/download_form.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/files/identity.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/owner_change_watch.h"

namespace halvet {
namespace {

using std::string_literals::operator""s;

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

  // One box, the one of a configuration file that cannot be written.
  // Exactly one box was shown: text, with the tool's caption and the stop icon.
  void ExpectOneStopBox(const char* text) const {
    EXPECT_EQ(boxes_.size(), 1u);
    for (const Box& box : boxes_) {
      EXPECT_EQ(box.text, text);
      EXPECT_EQ(box.caption, "QEL-商户订单下载工具");
      EXPECT_EQ(box.icon, BoxIcon::kStop);
    }
  }
  void ExpectConfigBox() const { ExpectOneStopBox("更新配置文件：SysConfig.txt失败！"); }

  std::filesystem::path start_;
  std::string dir_;
  std::unique_ptr<sandbox::EnvironmentSetting> home_;
  std::vector<Box> boxes_;
};

TEST_F(ConfigTest, LoadConfig) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file
    const char* root;
  } const cases[] = {
      {"no file", std::nullopt, "/home/merchant9"},
      {"empty file", "", "/home/merchant9"},
      {"written by the tool", "DataRoot=/srv/orders", "/srv/orders"},
      {"two empty lines first", "\n\r\nDataRoot=D:\\orders\r\n", "D:\\orders"},
      {"first non-empty line only blanks", "\n   \nDataRoot=/srv/orders\n", "/home/merchant9"},
      {"no key", "  /srv/orders  ", "/srv/orders"},
      // The value is what follows the first "=", so it reads back as written.
      {"equals sign in the value", "DataRoot=D:\\a=b", "D:\\a=b"},
      {"key not checked, value not trimmed again", "Other= /srv", " /srv"},
      {"Chinese path", "DataRoot=/srv/订单", "/srv/订单"},
      // The system would stop at a NUL, so the value stops there too.
      {"NUL in the value", "DataRoot=/srv/notes.txt\0/x"s, "/srv/notes.txt"},
      {"blanks before a NUL", "DataRoot=/srv/a \0/x\n"s, "/srv/a"},
      {"NUL first on the line", "\0DataRoot=/srv\n"s, "/home/merchant9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kConfigFile);
    if (c.content) WriteConfig(*c.content);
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

// Runs CheckDataDirectory(dir) on a thread of its own, so that a call that
// blocks on a FIFO fails the test rather than hanging it.
bool CheckWithoutBlocking(const DownloadForm& form, const std::string& dir, const ShowBox& boxes) {
  auto check = std::async(std::launch::async, [&] { return form.CheckDataDirectory(dir, boxes); });
  if (check.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the writing blocks";
    // A reader lets the blocked writer go; it stays open until the writer is
    // done, so that the writer's write finds it.
    const int fd = open(kConfigFile, O_RDONLY | O_NONBLOCK);
    check.wait();
    if (fd >= 0) close(fd);
  }
  return check.get();
}

// The names in the current directory and below.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Takes from the calling thread only the capabilities that let root write
// where the permission bits forbid it, so that a folder without write
// permission stops it as it stops any user.
void DropFileOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

TEST_F(ConfigTest, ConfigurationThatIsNoRegularFileIsNotWritten) {
  struct Case {
    const char* name;
    std::function<void()> make;
  } const cases[] = {
      {"a directory", [] { ASSERT_EQ(mkdir(kConfigFile, 0777), 0); }},
      {"a FIFO nobody reads", [] { ASSERT_EQ(mkfifo(kConfigFile, 0600), 0); }},
      {"a link to a FIFO nobody reads",
       [] {
         ASSERT_EQ(mkfifo("fifo", 0600), 0);
         std::filesystem::create_symlink("fifo", kConfigFile);
       }},
      {"a link to itself", [] { std::filesystem::create_symlink("SysConfig.txt", kConfigFile); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    c.make();
    const std::vector<std::string> before = Names();
    boxes_.clear();
    DownloadForm form;
    form.m_strDataRoot = "/elsewhere";
    EXPECT_FALSE(CheckWithoutBlocking(form, dir_, Boxes(BoxAnswer::kYes)));
    ExpectConfigBox();
    EXPECT_EQ(Names(), before);
  }
}

// A replacement that fails leaves the configuration as it was, and nothing
// beside it.
TEST_F(ConfigTest, FailedReplacementKeepsThePreviousConfiguration) {
  struct Case {
    const char* name;
    std::function<void(const std::function<void()>&)> runIn;
  } const cases[] = {
      // The file itself could be written in place, the folder not.
      {"a folder its user may not write to",
       [](const std::function<void()>& check) {
         ASSERT_EQ(chmod(".", 0555), 0);
         std::thread([&] {
           DropFileOverride();
           check();
         }).join();
         ASSERT_EQ(chmod(".", 0700), 0);
       }},
      // Every write past the first 4 bytes of a file fails (EFBIG).
      {"a write that fails",
       [](const std::function<void()>& check) {
         rlimit old;
         ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
         rlimit small = old;
         small.rlim_cur = 4;
         const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
         check();
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
         signal(SIGXFSZ, oldHandler);
       }},
  };
  const std::string previous = "DataRoot=/srv/old\r\n# kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(previous);
    boxes_.clear();
    DownloadForm form;
    form.LoadConfig();
    bool checked = true;
    c.runIn([&] { checked = form.CheckDataDirectory(dir_, Boxes(BoxAnswer::kYes)); });
    EXPECT_FALSE(checked);
    ExpectConfigBox();
    EXPECT_EQ(ReadConfig(), previous);
    EXPECT_EQ(Names(), std::vector<std::string>{kConfigFile});
  }
}

// The new file takes the old one's place: its mode, and the place its links
// lead to.
TEST_F(ConfigTest, ReplacementKeepsTheModeAndFollowsLinks) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* file;  // where the text lands
    int mode;          // -1: whatever the process makes
  } const cases[] = {
      {"a file only its owner reads",
       [] {
         WriteConfig("DataRoot=/srv/old");
         ASSERT_EQ(chmod(kConfigFile, 0600), 0);
       },
       kConfigFile, 0600},
      {"a link into another folder",
       [] {
         std::filesystem::create_directory("conf");
         std::ofstream("conf/real.txt") << "DataRoot=/srv/old";
         ASSERT_EQ(chmod("conf/real.txt", 0640), 0);
         std::filesystem::create_symlink("conf/real.txt", kConfigFile);
       },
       "./conf/real.txt", 0640},
      {"a chain of links to a file not there yet",
       [] {
         std::filesystem::create_directory("conf");
         std::filesystem::create_symlink("real.txt", "conf/second");
         std::filesystem::create_symlink(std::filesystem::absolute("conf/second"), kConfigFile);
       },
       "./conf/real.txt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    c.make();
    const bool linked = std::filesystem::is_symlink(kConfigFile);
    boxes_.clear();
    DownloadForm form;
    form.m_strDataRoot = "/srv/old";
    EXPECT_TRUE(form.CheckDataDirectory(dir_, Boxes(BoxAnswer::kYes)));
    EXPECT_TRUE(boxes_.empty());
    std::ifstream in(c.file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "DataRoot=" + dir_);
    struct stat st;
    ASSERT_EQ(stat(c.file, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (c.mode >= 0) {
      EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode));
    }
    EXPECT_EQ(std::filesystem::is_symlink(kConfigFile), linked);
    for (const std::string& name : Names()) {
      EXPECT_EQ(name.find(".new"), std::string::npos) << name;
    }
  }
}

// A user's private configuration rewritten by root stays the user's: its
// owner and mode, so that the user still reads and changes it. The user is
// unknown to the system, so root's rewrite shows no group of theirs: the
// overflow group.
TEST_F(ConfigTest, ConfigurationRewrittenByRootStaysItsUsers) {
  ASSERT_EQ(chown(".", 4242, 4343), 0);
  WriteConfig("DataRoot=/srv/old");
  ASSERT_EQ(chown(kConfigFile, 4242, 4343), 0);
  ASSERT_EQ(chmod(kConfigFile, 0600), 0);
  DownloadForm form;
  form.LoadConfig();
  ASSERT_TRUE(form.CheckDataDirectory(dir_, Boxes(BoxAnswer::kYes)));
  struct stat st;
  ASSERT_EQ(stat(kConfigFile, &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, files::kOverflowGroup);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  EXPECT_TRUE(sandbox::RunAsUser({4242, 4343, {}}, [this] {
    DownloadForm mine;
    mine.LoadConfig();
    const bool changed = mine.CheckDataDirectory("/", Boxes(BoxAnswer::kYes));
    if (mine.m_strDataRoot == dir_ && changed) return true;
    std::fprintf(stderr, "as the user: read \"%s\", changed %d\n", mine.m_strDataRoot.c_str(),
                 changed);
    return false;
  }));
  EXPECT_EQ(ReadConfig(), "DataRoot=/");
  ASSERT_EQ(stat(kConfigFile, &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
}

// A data directory, and a configuration, that root makes in a user's
// current folder are the user's, so that the download's files can be made
// in it with the user's rights and the user can change both.
TEST_F(ConfigTest, WhatRootMakesInAUsersFolderIsTheUsers) {
  ASSERT_EQ(chown(".", 4242, 4343), 0);
  const std::string made = dir_ + "/orders";
  DownloadForm form;
  EXPECT_TRUE(form.CheckDataDirectory(made, Boxes(BoxAnswer::kYes)));
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ASSERT_EQ(stat(kConfigFile, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  for (const char* path : {made.c_str(), kConfigFile}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, files::kOverflowGroup);
  }
}

// Root running the tool in a user's folder reads and writes the
// configuration there only as the user could: each row lays the folder out
// as the user, then root loads the configuration and chooses a new folder.
// Whatever root gives an owner is tried by a stranger at that moment.
TEST_F(ConfigTest, RootInAUsersFolderDoesOnlyWhatTheUserCould) {
  const sandbox::User user{4242, 4343, {}};
  const sandbox::User stranger{4646, 4646, {}};
  char privateDir[] = "/tmp/halvet-private-XXXXXX";
  ASSERT_NE(mkdtemp(privateDir), nullptr);
  const std::string secret = std::string(privateDir) + "/secret";
  const auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Row {
    const char* name;
    std::function<bool()> userLaysOut;  // run as the user, in the folder
    const char* loaded;                 // the data folder LoadConfig gives
    bool written;                       // whether choosing a folder rewrites the configuration
    const char* file;                   // where the configuration's text is
    mode_t mode;
  } const rows[] = {
      {"d: linked to a file of root's alone",
       [&secret] { return symlink(secret.c_str(), kConfigFile) == 0; }, "/home/merchant9", false,
       nullptr, 0},
      {"g: a configuration only the user reads",
       [] {
         std::ofstream(kConfigFile) << "DataRoot=/srv/users";
         return chmod(kConfigFile, 0600) == 0;
       },
       "/srv/users", true, kConfigFile, 0600},
      {"linked into the user's own folder",
       [] {
         std::ofstream("real.txt") << "DataRoot=/srv/users";
         return chmod("real.txt", 0640) == 0 && symlink("real.txt", kConfigFile) == 0;
       },
       "/srv/users", true, "real.txt", 0640},
  };
  ASSERT_EQ(chmod(".", 0755), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    ASSERT_EQ(chown(".", user.uid, user.gid), 0);
    std::ofstream(secret) << "DataRoot=/root/secret";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(sandbox::RunAsUser(user, row.userLaysOut));
    boxes_.clear();
    DownloadForm form;
    form.LoadConfig();
    EXPECT_EQ(form.m_strDataRoot, row.loaded);
    {
      const sandbox::OwnerChangeWatch watch(stranger);
      EXPECT_EQ(form.CheckDataDirectory(dir_, Boxes(BoxAnswer::kYes)), row.written);
      for (const sandbox::OwnerChange& change : watch.changes()) {
        EXPECT_FALSE(change.openToOther) << change.path << " was open to others";
      }
    }
    EXPECT_EQ(readAll(secret), "DataRoot=/root/secret");
    struct stat st;
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    if (!row.written) {
      ExpectConfigBox();
      continue;
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(readAll(row.file), "DataRoot=" + dir_);
    ASSERT_EQ(lstat(row.file, &st), 0);
    EXPECT_EQ(st.st_uid, user.uid);
    EXPECT_EQ(st.st_gid, files::kOverflowGroup);  // no group of the user's is known
    EXPECT_EQ(st.st_mode & 07777, row.mode);
  }
  std::filesystem::remove_all(privateDir);
}

// The data directory a user's configuration names is walked with the
// rights the configuration was read with, from its first step: root
// running the tool in the user's folder makes no folder where the user's
// say would put it beyond the user's reach: in a folder of root's alone, or
// in another user's, whether the way goes through that user's folder and
// back or through that user's process under /proc.
TEST_F(ConfigTest, ADataDirectoryAUsersFileNamesIsWalkedAsThatUser) {
  const sandbox::User user{4242, 4343, {}};
  const sandbox::User other{4747, 4747, {}};
  char madeOthers[] = "/tmp/halvet-other-XXXXXX", madePrivate[] = "/tmp/halvet-private-XXXXXX";
  ASSERT_NE(mkdtemp(madeOthers), nullptr);
  ASSERT_NE(mkdtemp(madePrivate), nullptr);
  const std::string others = madeOthers, roots = madePrivate;
  ASSERT_EQ(chown(others.c_str(), other.uid, other.gid), 0);
  const sandbox::WaitingProcess othersProcess(other);
  ASSERT_GT(othersProcess.pid(), 0);
  const std::string here = std::filesystem::path(dir_).filename().string();
  const struct {
    std::string root;
    std::string never;  // the folder that must not be made
  } kRows[] = {
      {roots + "/dl", roots + "/dl"},
      {others + "/../" + here + "/dl", others + "/dl"},
      {"/proc/" + std::to_string(othersProcess.pid()) + "/root" + dir_ + "/dl", others + "/dl"},
  };
  ASSERT_EQ(chmod(".", 0755), 0);
  ASSERT_EQ(chown(".", user.uid, user.gid), 0);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.root);
    std::filesystem::remove_all("dl");
    ASSERT_TRUE(sandbox::RunAsUser(user, [&] {
      std::ofstream(kConfigFile) << "DataRoot=" << row.root;
      return symlink((others + "/dl").c_str(), "dl") == 0;
    }));
    boxes_.clear();
    DownloadForm form;
    form.LoadConfig();
    ASSERT_EQ(form.m_strDataRoot, row.root);
    EXPECT_FALSE(form.CheckDataDirectory(form.m_strDataRoot, Boxes(BoxAnswer::kYes)));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "创建目录失败，请指定一个合法的目录名！");
    EXPECT_FALSE(std::filesystem::exists(row.never));
  }
  std::filesystem::remove_all(others);
  std::filesystem::remove_all(roots);
}

// A name with a control character inside (after the trimming) is refused
// with the box that asks for a valid name, before anything is made or
// written; what passes is remembered and reads back as it was chosen.
TEST_F(ConfigTest, NameHoldingAControlCharacterIsRefused) {
  struct Case {
    const char* what;
    std::string name;  // below the test's folder
    bool exists;       // made before the check
    const char* kept;  // nullptr: refused; else the name remembered
  } const cases[] = {
      {"line feed", "a\nb", false, nullptr},
      {"line feed, the folder there already", "a\nb", true, nullptr},
      {"carriage return", "a\rb", false, nullptr},
      {"carriage return and line feed", "a\r\nb", false, nullptr},
      {"tab", "a\tb", false, nullptr},
      {"NUL", "a\0b"s, false, nullptr},
      {"0x01", "a\001b", false, nullptr},
      {"escape", "a\x1b[0m", false, nullptr},
      {"0x1f", "a\x1f", false, nullptr},
      {"DEL", "a\177b", false, nullptr},
      {"line feed inside, blanks around", " a\nb\n", false, nullptr},
      // The ends are trimmed first.
      {"line feed at the end", "a\n", false, "a"},
      {"line breaks at the end", "a\r\n\r\n", false, "a"},
      {"tab at the end", "a\t", false, "a"},
      {"spaces inside", "my orders 2024", false, "my orders 2024"},
      {"Chinese", "订单 三月", false, "订单 三月"},
      {"Chinese, there already", "订单", true, "订单"},
      {"punctuation", "a=b~!@#$%^&()[]{}'\";,.", false, "a=b~!@#$%^&()[]{}'\";,."},
      {"non-breaking space and a line separator inside", "a\u00a0b\u2028c", false,
       "a\u00a0b\u2028c"},
  };
  const std::string previous = "DataRoot=/srv/old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    WriteConfig(previous);
    const std::string dir = dir_ + "/" + c.name;
    if (c.exists) {
      ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    }
    const std::vector<std::string> before = Names();
    boxes_.clear();
    DownloadForm form;
    form.LoadConfig();
    const bool checked = form.CheckDataDirectory(dir, Boxes(BoxAnswer::kYes));
    if (c.kept == nullptr) {
      EXPECT_FALSE(checked);
      ExpectOneStopBox("创建目录失败，请指定一个合法的目录名！");
      for (const Box& box : boxes_) EXPECT_EQ(box.buttons, BoxButtons::kOk);
      EXPECT_EQ(Names(), before);
      EXPECT_EQ(ReadConfig(), previous);
      continue;
    }
    const std::string kept = dir_ + "/" + c.kept;
    EXPECT_TRUE(checked);
    // Asked only whether to make a missing folder.
    EXPECT_EQ(boxes_.size(), c.exists ? 0u : 1u);
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_EQ(ReadConfig(), "DataRoot=" + kept);
    DownloadForm again;
    again.LoadConfig();
    EXPECT_EQ(again.m_strDataRoot, kept);
  }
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
