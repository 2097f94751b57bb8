#include "platform/files/files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/acl.h>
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
    return WorkIn(path, false, nullptr, [&](int folder, const std::string& name) {
      return ReplaceFile(folder, name, text, newMode);
    });
  }
  // Finds the place of relative with the test's folder as the current one.
  bool FindFromTheFolder(const std::string& relative, Place* place) const {
    const fs::path start = fs::current_path();
    fs::current_path(dir_);
    const bool found = place->Find(relative, false, nullptr);
    fs::current_path(start);
    return found;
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
    ASSERT_EQ(place.Find(Path(c.name), false, nullptr), c.error == 0);
    if (c.error == 0) {
      EXPECT_TRUE(IsAt(place, c.at));
      EXPECT_EQ(place.owner(), nullptr);  // all root's
    } else {
      EXPECT_EQ(errno, c.error);
    }
  }
  // A relative path starts in the current folder.
  Place place;
  ASSERT_TRUE(FindFromTheFolder("chained", &place));
  EXPECT_TRUE(IsAt(place, Path("real/file")));
}

TEST_F(FilesTest, PlaceMakesMissingFoldersOnlyWhenAsked) {
  Place place;
  EXPECT_FALSE(place.Find(Path("a/b/file"), false, nullptr));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  ASSERT_TRUE(place.Find(Path("a/b/file"), true, nullptr));
  EXPECT_TRUE(IsAt(place, Path("a/b/file")));
  EXPECT_TRUE(fs::is_directory(dir_ / "a/b"));
  EXPECT_FALSE(fs::exists(dir_ / "a/b/file"));
  // The system goes through no missing folder, so none is made that ".."
  // would leave again.
  for (const char* path : {"stray/../file", "a/stray/more/../../file"}) {
    SCOPED_TRACE(path);
    errno = 0;
    EXPECT_FALSE(place.Find(Path(path), true, nullptr));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(dir_ / "stray"));
    EXPECT_FALSE(fs::exists(dir_ / "a/stray"));
  }
}

// Root, on its way to a file, takes on the rights of the first user whose
// folder or link it meets, also a link in root's own folder, and keeps them
// to the end, also where a link of the user's leads back into root's
// folders; a user's file in root's folder changes nothing. Once it works as
// a user, nothing of a second user's is gone through, by "..", a link or
// another user's folder under /proc. A way walked with a user's rights from
// the start (a path read from the user's file) is that user's from its
// first step. A user known to the system brings its own groups; one it does
// not know, no group but the overflow group.
TEST_F(FilesTest, WhoseRightsTheWayIsWalkedWith) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const auto folder = [this](const char* name, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directory(dir_ / name);
    ASSERT_EQ(chown(Path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
  };
  const auto link = [this](const std::string& to, const char* at, uid_t uid) {
    fs::create_symlink(to, dir_ / at);
    ASSERT_EQ(lchown(Path(at).c_str(), uid, uid), 0);
  };
  folder("roots", 0, 0, 0755);
  folder("private", 0, 0, 0700);
  folder("users", 4242, 4343, 0755);
  folder("others", 4545, 4545, 0755);
  folder("nobodys", 65534, 4343, 0755);
  std::ofstream(dir_ / "roots/users-file") << "text";
  ASSERT_EQ(chown(Path("roots/users-file").c_str(), 4242, 4343), 0);
  link("../users/file", "roots/users-link", 4242);
  link(Path("private/file"), "roots/users-link-to-private", 4242);
  link(Path("roots/file"), "users/back-to-roots", 4242);
  link(Path("others/file"), "users/to-others", 4242);
  const sandbox::WaitingProcess others({4545, 4545, {}});
  ASSERT_GT(others.pid(), 0);
  const std::string throughOthersProcess =
      "/proc/" + std::to_string(others.pid()) + "/root" + Path("users/file");
  const Identity user{4242, kOverflowGroup, {}};
  const struct {
    std::string path;
    const Identity* as;
    int error;  // 0: found
    std::string at;
    uid_t uid;  // 0: no identity taken
  } kCases[] = {
      {Path("roots/file"), nullptr, 0, Path("roots/file"), 0},
      {Path("roots/users-file"), nullptr, 0, Path("roots/users-file"), 0},
      {Path("roots/users-link"), nullptr, 0, Path("users/file"), 4242},
      {Path("roots/users-link-to-private"), nullptr, EACCES, "", 0},
      {Path("users/file"), nullptr, 0, Path("users/file"), 4242},
      {Path("users/back-to-roots"), nullptr, 0, Path("roots/file"), 4242},
      {Path("users/../others/file"), nullptr, EACCES, "", 0},
      {Path("users/to-others"), nullptr, EACCES, "", 0},
      {throughOthersProcess, nullptr, EACCES, "", 0},
      {Path("nobodys/file"), nullptr, 0, Path("nobodys/file"), 65534},
      {Path("roots/file"), &user, 0, Path("roots/file"), 4242},
      {Path("users/file"), &user, 0, Path("users/file"), 4242},
      {Path("others/file"), &user, EACCES, "", 0},
      {Path("private/file"), &user, EACCES, "", 0},
      {throughOthersProcess, &user, EACCES, "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + (c.as != nullptr ? " as the user" : ""));
    Place place;
    errno = 0;
    ASSERT_EQ(place.Find(c.path, false, c.as), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
      continue;
    }
    EXPECT_TRUE(IsAt(place, c.at));
    if (c.uid == 0) {
      EXPECT_EQ(place.owner(), nullptr);
      continue;
    }
    ASSERT_NE(place.owner(), nullptr);
    EXPECT_EQ(place.owner()->uid, c.uid);
    if (c.uid == 4242) {  // a user the system does not know
      EXPECT_EQ(place.owner()->gid, kOverflowGroup);
      EXPECT_TRUE(place.owner()->groups.empty());
    } else {
      EXPECT_EQ(place.owner()->gid, 65534u);
      EXPECT_EQ(place.owner()->groups, std::vector<gid_t>{65534});
    }
  }
  // Reached as the user, the way is the same.
  EXPECT_TRUE(sandbox::RunAsUser({4242, 4343, {}}, [this] {
    Place place;
    return place.Find(Path("users/back-to-roots"), false, nullptr) && place.owner() == nullptr &&
           IsAt(place, Path("roots/file"));
  }));
}

// The current folder, for a relative path, is met like any folder on the
// way.
TEST_F(FilesTest, TheCurrentFolderCountsAsMet) {
  ASSERT_EQ(chown(dir_.c_str(), 4242, 4343), 0);
  Place place;
  ASSERT_TRUE(FindFromTheFolder("file", &place));
  ASSERT_NE(place.owner(), nullptr);
  EXPECT_EQ(place.owner()->uid, 4242u);
}

// A place beside another is reached with the rights that one took: a link
// there of the same user is followed, one to where that user may not go or
// one of another user's is not, and one of a user's in root's folder takes
// on that user's rights.
TEST_F(FilesTest, PlaceBesideGoesOnWithTheRightsTaken) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  fs::create_directory(dir_ / "users");
  ASSERT_EQ(chown(Path("users").c_str(), 4242, 4343), 0);
  fs::create_directory(dir_ / "private");
  ASSERT_EQ(chmod(Path("private").c_str(), 0700), 0);
  fs::create_symlink(Path("private/lock"), dir_ / "users/to-private");
  ASSERT_EQ(lchown(Path("users/to-private").c_str(), 4242, 4242), 0);
  fs::create_symlink("file", dir_ / "users/to-own");
  ASSERT_EQ(lchown(Path("users/to-own").c_str(), 4242, 4242), 0);
  fs::create_symlink(Path("plain"), dir_ / "users/others-link");
  ASSERT_EQ(lchown(Path("users/others-link").c_str(), 4545, 4545), 0);
  fs::create_symlink(Path("private/lock"), dir_ / "members-link");
  ASSERT_EQ(lchown(Path("members-link").c_str(), 4545, 4545), 0);
  const struct {
    const char* from;
    const char* beside;
    int error;  // 0: found
    const char* at;
    uid_t uid;  // 0: no identity taken
  } kCases[] = {
      {"users/store", "to-own", 0, "users/file", 4242},
      {"users/store", "to-private", EACCES, "", 0},
      {"users/store", "others-link", EACCES, "", 0},
      {"store", "members-link", EACCES, "", 0},
      {"store", "plain", 0, "plain", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.beside);
    Place from, place;
    ASSERT_TRUE(from.Find(Path(c.from), false, nullptr));
    errno = 0;
    ASSERT_EQ(place.FindBeside(from, c.beside), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
      continue;
    }
    EXPECT_TRUE(IsAt(place, Path(c.at)));
    EXPECT_EQ(place.owner() ? place.owner()->uid : 0, c.uid);
  }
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
          return place.Find(path, false, nullptr);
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

// The identity is the calling thread's alone, groups included, and goes
// when it goes. Root here holds group 0 among its groups, which the user
// has not, so that a group kept or a group changed for every thread shows.
TEST_F(FilesTest, ActingAsChangesOnlyTheCallingThreadWhileItLasts) {
  const std::string secret = Path("secret");
  std::ofstream(secret) << "root's group's";
  ASSERT_EQ(chmod(secret.c_str(), 0640), 0);
  EXPECT_TRUE(sandbox::RunAsUser({0, 0, {0}}, [&secret] {
    const auto canRead = [&secret] { return UniqueFd(open(secret.c_str(), O_RDONLY)).get() >= 0; };
    const auto groups = [] {
      std::vector<gid_t> list(static_cast<size_t>(getgroups(0, nullptr)));
      list.resize(static_cast<size_t>(getgroups(static_cast<int>(list.size()), list.data())));
      return list;
    };
    const std::vector<gid_t> own = groups();
    const Identity user{4242, 4343, {}};
    std::promise<void> acting, checked;
    bool ok = true;
    const auto expect = [&ok](bool holds, const char* what) {
      if (!holds) std::fprintf(stderr, "not so: %s\n", what);
      ok = ok && holds;
    };
    std::thread thread([&] {
      {
        const ActingAs as(&user);
        expect(as.ok(), "the identity taken on");
        expect(ThreadFileUid() == 4242, "the user's file rights while acting");
        expect(groups().empty(), "none of root's groups while acting");
        expect(!canRead(), "the group's file closed to the user");
        acting.set_value();
        checked.get_future().wait();
      }
      expect(ThreadFileUid() == 0, "root's file rights afterwards");
      expect(groups() == own, "root's groups afterwards");
      expect(canRead(), "the group's file open afterwards");
    });
    acting.get_future().wait();
    expect(ThreadFileUid() == 0, "root's file rights on the other thread meanwhile");
    expect(groups() == own, "root's groups on the other thread meanwhile");
    expect(canRead(), "the group's file open to the other thread meanwhile");
    checked.set_value();
    thread.join();
    return ok;
  }));
}

// Another user's file rewritten keeps its access ACL: no one gains or loses
// a right through the rewrite, whether root rewrites it in the user's
// folder or the user does; a file without one takes none from its folder.
TEST_F(FilesTest, ReplaceKeepsTheAccessAcl) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("users");
  const std::string file = folder + "/file";
  const auto aclText = [](const std::string& path) {
    const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) return std::string("none");
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    std::string result = text != nullptr ? text : "unreadable";
    acl_free(text);
    acl_free(acl);
    return result;
  };
  const auto setAcl = [](const std::string& path, acl_type_t type, const char* text) {
    const acl_t acl = acl_from_text(text);
    const bool set = acl != nullptr && acl_set_file(path.c_str(), type, acl) == 0;
    if (acl != nullptr) acl_free(acl);
    return set;
  };
  // The file's group is the one root working as this user (unknown to the
  // system) may give, so that its member shows what the ACL's mask allows.
  const sandbox::User user{4242, kOverflowGroup, {}};
  const sandbox::User named{4545, 4545, {}};                 // named in the ACL
  const sandbox::User member{4646, 4646, {kOverflowGroup}};  // of the file's group
  const auto opens = [&file](const sandbox::User& who, int flags) {
    return sandbox::RunAsUser(
        who, [&file, flags] { return UniqueFd(open(file.c_str(), flags)).get() >= 0; });
  };
  const struct {
    const char* name;
    const sandbox::User* writer;  // null: root
    const char* acl;              // null: none beyond the mode
    const char* folderDefault;    // null: none
  } kCases[] = {
      {"root's rewrite", nullptr, "u::rw,u:4545:rw,g::r,m::rw,o::-", nullptr},
      {"the user's rewrite", &user, "u::rw,u:4545:rw,g::r,m::rw,o::-", nullptr},
      {"root's rewrite of a file without one", nullptr, nullptr,
       "u::rwx,u:4545:rwx,g::rx,m::rwx,o::-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), user.uid, user.gid), 0);
    std::ofstream(file) << "old";
    ASSERT_EQ(chown(file.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (c.acl != nullptr) {
      ASSERT_TRUE(setAcl(file, ACL_TYPE_ACCESS, c.acl));
    }
    if (c.folderDefault != nullptr) {
      ASSERT_TRUE(setAcl(folder, ACL_TYPE_DEFAULT, c.folderDefault));
    }
    const std::string before = aclText(file);
    struct stat old;
    ASSERT_EQ(stat(file.c_str(), &old), 0);
    const auto replace = [&file] { return Replace(file, "new", 0644); };
    ASSERT_TRUE(c.writer == nullptr ? replace() : sandbox::RunAsUser(*c.writer, replace));
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(aclText(file), before);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, old.st_mode);
    EXPECT_EQ(opens(named, c.acl != nullptr ? O_RDWR : O_RDONLY), c.acl != nullptr);
    EXPECT_FALSE(opens(member, O_WRONLY));
    EXPECT_TRUE(opens(member, O_RDONLY));
  }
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
