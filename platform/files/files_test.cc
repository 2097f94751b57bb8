#include "platform/files/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/files/identity.h"
#include "platform/files/place.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/owner_change_watch.h"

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
  // Replaces the file at path in its place, with its owner's rights.
  static bool Replace(const std::string& path, std::string_view text, mode_t newMode) {
    return WorkIn(path, false, [&](int folder, const std::string& name) {
      return ReplaceFile(folder, name, text, newMode);
    });
  }
  fs::path dir_;
};

// Whether place names the file at path: its folder is path's folder and its
// name path's last name.
::testing::AssertionResult IsAt(const Place& place, const std::string& path) {
  struct stat found, expected;
  const fs::path p(path);
  if (fstat(place.folder(), &found) != 0 || stat(p.parent_path().c_str(), &expected) != 0) {
    return ::testing::AssertionFailure() << "no folder";
  }
  if (found.st_ino != expected.st_ino || found.st_dev != expected.st_dev) {
    return ::testing::AssertionFailure() << "another folder than " << p.parent_path();
  }
  if (place.name() != p.filename()) {
    return ::testing::AssertionFailure() << "name " << place.name();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(FilesTest, PlaceIsWhereTheLinksLead) {
  fs::create_directory(dir_ / "real");
  std::ofstream(dir_ / "real/file") << "text";
  fs::create_symlink(Path("real/file"), dir_ / "absolute");
  fs::create_symlink("real/file", dir_ / "relative");
  fs::create_symlink("relative", dir_ / "chained");
  fs::create_symlink("real/missing", dir_ / "dangling");
  fs::create_directory_symlink("real", dir_ / "folder");
  fs::create_symlink("loop", dir_ / "loop");
  fs::create_symlink("real", dir_ / "to-a-folder");
  const struct {
    const char* name;
    int error;  // 0: found
    std::string at;
  } kCases[] = {
      {"plain", 0, Path("plain")},
      {"real/file", 0, Path("real/file")},
      {"absolute", 0, Path("real/file")},
      {"relative", 0, Path("real/file")},
      {"chained", 0, Path("real/file")},
      {"dangling", 0, Path("real/missing")},
      {"folder/file", 0, Path("real/file")},
      {"folder/../plain", 0, Path("plain")},
      {"to-a-folder", 0, Path("real")},  // a folder is a file here; its users refuse it
      {"loop", ELOOP, ""},
      {"missing/file", ENOENT, ""},
      {"real/file/below", ENOTDIR, ""},
      {"real/..", EISDIR, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Place place;
    errno = 0;
    ASSERT_EQ(place.Find(Path(c.name), false), c.error == 0);
    if (c.error == 0) {
      EXPECT_TRUE(IsAt(place, c.at));
      EXPECT_EQ(place.owner(), nullptr);  // all root's
    } else {
      EXPECT_EQ(errno, c.error);
    }
  }
  // A relative path starts in the current folder.
  const fs::path start = fs::current_path();
  fs::current_path(dir_);
  Place place;
  const bool found = place.Find("chained", false);
  fs::current_path(start);
  ASSERT_TRUE(found);
  EXPECT_TRUE(IsAt(place, Path("real/file")));
}

TEST_F(FilesTest, PlaceMakesMissingFoldersOnlyWhenAsked) {
  Place place;
  EXPECT_FALSE(place.Find(Path("a/b/file"), false));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  ASSERT_TRUE(place.Find(Path("a/b/file"), true));
  EXPECT_TRUE(IsAt(place, Path("a/b/file")));
  EXPECT_TRUE(fs::is_directory(dir_ / "a/b"));
  EXPECT_FALSE(fs::exists(dir_ / "a/b/file"));
}

// Root, on its way to a file, takes on the rights of the first user whose
// folder or link it meets, and keeps them to the end, also where a link of
// the user's leads back into root's folders; a user's file in root's folder
// changes nothing. A user known to the system brings its own groups.
TEST_F(FilesTest, RootTakesOnTheRightsOfTheFirstUserOnTheWay) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  fs::create_directory(dir_ / "roots");
  fs::create_directory(dir_ / "users");
  ASSERT_EQ(chown(Path("users").c_str(), 4242, 4343), 0);
  fs::create_directory(dir_ / "nobodys");
  ASSERT_EQ(chown(Path("nobodys").c_str(), 65534, 4343), 0);
  std::ofstream(dir_ / "roots/users-file") << "text";
  ASSERT_EQ(chown(Path("roots/users-file").c_str(), 4242, 4343), 0);
  fs::create_symlink(Path("roots/file"), dir_ / "users/back-to-roots");
  ASSERT_EQ(lchown(Path("users/back-to-roots").c_str(), 4242, 4343), 0);
  const struct {
    const char* name;
    std::string at;
    uid_t uid;  // 0: no identity taken
    gid_t gid;
  } kCases[] = {
      {"roots/file", Path("roots/file"), 0, 0},
      {"roots/users-file", Path("roots/users-file"), 0, 0},
      {"users/file", Path("users/file"), 4242, 4343},
      {"users/back-to-roots", Path("roots/file"), 4242, 4343},
      {"nobodys/file", Path("nobodys/file"), 65534, 65534},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Place place;
    ASSERT_TRUE(place.Find(Path(c.name), false));
    EXPECT_TRUE(IsAt(place, c.at));
    if (c.uid == 0) {
      EXPECT_EQ(place.owner(), nullptr);
      continue;
    }
    ASSERT_NE(place.owner(), nullptr);
    EXPECT_EQ(place.owner()->uid, c.uid);
    EXPECT_EQ(place.owner()->gid, c.gid);
    if (c.uid == 4242) {
      EXPECT_TRUE(place.owner()->groups.empty());  // a user the system does not know
    } else {
      EXPECT_EQ(place.owner()->groups, std::vector<gid_t>{65534});
    }
  }
  // Reached as the user, the way is the same.
  EXPECT_TRUE(sandbox::RunAsUser({4242, 4343, {}}, [this] {
    Place place;
    return place.Find(Path("users/back-to-roots"), false) && place.owner() == nullptr &&
           IsAt(place, Path("roots/file"));
  }));
}

// The system's rule for links in sticky folders anyone may write to (such as
// /tmp), with links protected: only a link of the follower's own, or of the
// folder's owner, is followed. Root is a follower like any other.
TEST_F(FilesTest, ALinkInAStickyFolderIsFollowedAsTheSystemFollowsIt) {
  // The system's setting, tried both ways and put back however the test ends.
  struct Setting {
    const char* path = "/proc/sys/fs/protected_symlinks";
    const std::string before = Read(path);
    void Set(const char* value) const { std::ofstream(path) << value; }
    ~Setting() { Set(before.c_str()); }
  } const protectedLinks;
  ASSERT_FALSE(protectedLinks.before.empty());
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  fs::create_directory(dir_ / "shared");
  ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
  std::ofstream(dir_ / "target") << "text";
  ASSERT_EQ(chmod(Path("target").c_str(), 0666), 0);
  const struct {
    const char* link;
    uid_t owner;
  } kLinks[] = {{"roots", 0}, {"users", 4242}, {"others", 4545}};
  for (const auto& link : kLinks) {
    const std::string path = Path("shared/") + link.link;
    fs::create_symlink(Path("target"), path);
    ASSERT_EQ(lchown(path.c_str(), link.owner, link.owner), 0);
  }
  const struct {
    const char* who;
    sandbox::User user;
  } kFollowers[] = {{"root", {0, 0, {}}}, {"the user", {4242, 4242, {}}}};
  for (const char* setting : {"1", "0"}) {
    protectedLinks.Set(setting);
    for (const auto& follower : kFollowers) {
      for (const auto& link : kLinks) {
        SCOPED_TRACE(std::string("protected ") + setting + ", " + follower.who + ", link of " +
                     std::to_string(link.owner));
        const std::string path = Path("shared/") + link.link;
        const bool followed = sandbox::RunAsUser(follower.user, [&path] {
          Place place;
          return place.Find(path, false);
        });
        const bool systemFollows = sandbox::RunAsUser(follower.user, [&path] {
          const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
          return fd.get() >= 0;
        });
        EXPECT_EQ(followed, systemFollows);
        EXPECT_EQ(followed, *setting == '0' || link.owner == follower.user.uid || link.owner == 0);
      }
    }
  }
}

// The identity is the calling thread's alone, and goes when it goes.
TEST_F(FilesTest, ActingAsChangesOnlyTheCallingThreadWhileItLasts) {
  const std::string secret = Path("secret");
  std::ofstream(secret) << "root's";
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  const auto canRead = [&secret] { return UniqueFd(open(secret.c_str(), O_RDONLY)).get() >= 0; };
  const Identity user{4242, 4343, {}};
  std::promise<void> acting, checked;
  bool whileActing = true, afterwards = false;
  std::thread thread([&] {
    {
      const ActingAs as(&user);
      EXPECT_TRUE(as.ok());
      EXPECT_EQ(ThreadFileUid(), 4242u);
      whileActing = canRead();
      acting.set_value();
      checked.get_future().wait();
    }
    EXPECT_EQ(ThreadFileUid(), 0u);
    afterwards = canRead();
  });
  acting.get_future().wait();
  EXPECT_EQ(ThreadFileUid(), 0u);
  EXPECT_TRUE(canRead());  // this thread, meanwhile
  checked.set_value();
  thread.join();
  EXPECT_FALSE(whileActing);
  EXPECT_TRUE(afterwards);
}

TEST_F(FilesTest, ReplaceKeepsTheModeOrGivesTheNewOne) {
  const std::string kept = Path("kept");
  std::ofstream(kept) << "old";
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(Replace(kept, "new", 0644));
  EXPECT_EQ(Read(kept), "new");
  struct stat st;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t mask = umask(0);
  const std::string made = Path("made");
  const bool replaced = Replace(made, "text", 0640);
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
    ASSERT_TRUE(Replace(file, "new", 0644));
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
      if (Replace(file, "new", 0644)) return true;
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

// The new version of a file only its owner reads is never open to anyone
// else: when it is given the old one's owner, with its text in it, another
// user cannot open it.
TEST_F(FilesTest, ANewVersionIsPrivateUntilItHasItsOwnerAndMode) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string file = Path("file");
  std::ofstream(file) << "old";
  ASSERT_EQ(chown(file.c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  const sandbox::OwnerChangeWatch watch({4545, 4545, {}});
  ASSERT_TRUE(Replace(file, "for the owner alone", 0644));
  const std::vector<sandbox::OwnerChange> changes = watch.changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].path, file + ".new");
  EXPECT_FALSE(changes[0].openToOther);
}

TEST_F(FilesTest, OnlyARegularFileIsReplaced) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(Path("target"), dir_ / "link");
  const UniqueFd folder(open(dir_.c_str(), O_PATH | O_DIRECTORY));
  for (const char* name : {"fifo", "folder", "link"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReplaceFile(folder.get(), name, "text", 0644));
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
  EXPECT_TRUE(Replace(file, "first", 0644));
  EXPECT_EQ(Read(file), "first");
  fs::create_symlink(elsewhere, file + ".new");
  EXPECT_TRUE(Replace(file, "second", 0644));
  EXPECT_EQ(Read(file), "second");
  EXPECT_EQ(Read(elsewhere), "untouched");
}

}  // namespace
}  // namespace files
