#include "platform/files/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "sandbox/testing/as_user.h"

namespace files {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/files-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(FilesTest, FollowLinksEndsWhereTheLinksLead) {
  fs::create_directory(dir_ / "real");
  fs::create_symlink(Path("real/file"), dir_ / "absolute");
  fs::create_symlink("real/file", dir_ / "relative");
  fs::create_symlink("relative", dir_ / "chained");
  fs::create_symlink("loop", dir_ / "loop");
  const struct {
    const char* name;
    bool followed;
    std::string end;
  } kCases[] = {
      {"plain", true, Path("plain")},
      {"absolute", true, Path("real/file")},
      {"relative", true, Path("real/file")},
      {"chained", true, Path("real/file")},
      {"loop", false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(c.name);
    ASSERT_EQ(FollowLinks(&path), c.followed);
    if (c.followed) {
      EXPECT_EQ(fs::path(path).lexically_normal(), fs::path(c.end));
    }
  }
}

TEST_F(FilesTest, ReplaceKeepsTheModeOrGivesTheNewOne) {
  const std::string kept = Path("kept");
  std::ofstream(kept) << "old";
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFile(kept, "new", 0644));
  EXPECT_EQ(Read(kept), "new");
  struct stat st;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const mode_t mask = umask(0);
  const std::string made = Path("made");
  const bool replaced = ReplaceFile(made, "text", 0640);
  umask(mask);
  ASSERT_TRUE(replaced);
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(made + ".new")));
}

// Another user's file rewritten by root keeps its owner, group and mode,
// set-id bits too, which a change of owner made after the mode would clear.
TEST_F(FilesTest, ReplaceByRootKeepsTheOwnerGroupAndMode) {
  for (const mode_t mode : {0600, 06750}) {
    SCOPED_TRACE(mode);
    const std::string file = Path("file");
    std::ofstream(file) << "old";
    ASSERT_EQ(chown(file.c_str(), 4242, 4343), 0);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(ReplaceFile(file, "new", 0644));
    EXPECT_EQ(Read(file), "new");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// A user may rewrite a file it can write but may not give away: the rewrite
// keeps what the user may keep (its own uid, a group it belongs to) and
// still succeeds.
TEST_F(FilesTest, ReplaceByAUserKeepsWhatTheUserMay) {
  const struct {
    const char* who;
    sandbox::User user;
    uid_t owner;
    gid_t group;
  } kCases[] = {
      {"the owner, in the file's group", {4242, 4343, {}}, 4242, 4343},
      {"the owner, out of the file's group", {4242, 4242, {}}, 4242, 4242},
      {"another user, in the file's group", {4545, 4545, {4343}}, 4545, 4343},
      {"another user, out of the file's group", {4545, 4545, {}}, 4545, 4545},
  };
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  const std::string file = Path("file");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.who);
    std::ofstream(file) << "old";
    ASSERT_EQ(chown(file.c_str(), 4242, 4343), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    EXPECT_TRUE(sandbox::RunAsUser(c.user, [&file] {
      if (ReplaceFile(file, "new", 0644)) return true;
      perror("ReplaceFile");
      return false;
    }));
    EXPECT_EQ(Read(file), "new");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
  }
}

TEST_F(FilesTest, OnlyARegularFileIsReplaced) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(Path("target"), dir_ / "link");
  for (const char* name : {"fifo", "folder", "link"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReplaceFile(Path(name), "text", 0644));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path(name) + ".new")));
  }
  EXPECT_FALSE(fs::exists(dir_ / "target"));
}

// A FIFO or a link left under the new file's name is replaced, not opened:
// the FIFO has a reader, so a fault shows as a failure instead of a hang.
TEST_F(FilesTest, WhatLiesUnderTheNewNameIsNeverOpened) {
  const std::string file = Path("file");
  const std::string elsewhere = Path("elsewhere");
  std::ofstream(elsewhere) << "untouched";
  ASSERT_EQ(mkfifo((file + ".new").c_str(), 0644), 0);
  const UniqueFd reader(open((file + ".new").c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader.get(), 0);
  EXPECT_TRUE(ReplaceFile(file, "first", 0644));
  EXPECT_EQ(Read(file), "first");
  fs::create_symlink(elsewhere, file + ".new");
  EXPECT_TRUE(ReplaceFile(file, "second", 0644));
  EXPECT_EQ(Read(file), "second");
  EXPECT_EQ(Read(elsewhere), "untouched");
}

}  // namespace
}  // namespace files
