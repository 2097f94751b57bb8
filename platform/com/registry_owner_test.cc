// Whose the store's files are, and what is reached through them, when root
// or several users work with one store: root working in a user's folder
// reaches, makes, follows and gives away only what that user could.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/com/testing/test_store.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/owner_change_watch.h"

namespace com {
namespace {

namespace fs = std::filesystem;

constexpr char kProgIdKey[] = "[Some.Thing\\CLSID]\n@=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"\n";

const sandbox::User kUser{4242, 4343, {}};
// Another member of the user's group, and a user of no group of theirs.
const sandbox::User kMember{4545, 4545, {4343}};
const sandbox::User kStranger{4646, 4646, {}};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

HRESULT AddKey(const char* name) {
  return Registry::Update([name](RegistryKey& root) {
    root.Create(name);
    return S_OK;
  });
}

// Whether the store holds the key, read with the rights in force.
bool Holds(const char* name) {
  RegistryKey root;
  return Registry::Read(&root) == S_OK && root.Find(name) != nullptr;
}

// What a file is and whose: type, mode, owner, group and text or link.
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "absent";
  std::error_code ignored;
  return std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
         std::to_string(st.st_gid) + " " +
         (S_ISLNK(st.st_mode) ? fs::read_symlink(path, ignored).string() : Read(path));
}

// Every entry of a folder, described.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    entries.push_back(entry.path().filename().string() + " " + Describe(entry.path()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool OwnedBy(const std::string& path, const sandbox::User& user) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (st.st_uid == user.uid && st.st_gid == user.gid) return true;
  std::fprintf(stderr, "%s is %u:%u\n", path.c_str(), static_cast<unsigned>(st.st_uid),
               static_cast<unsigned>(st.st_gid));
  return false;
}

// A folder for the test, readable by all, holding root's own folder with
// root's store, a folder only root enters with a file in it, and the user's
// home.
class OwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/com-owner-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    base_ = dir;
    roots_ = base_ + "/roots";
    private_ = base_ + "/private";
    home_ = base_ + "/home";
    ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
    fs::create_directory(roots_);
    ASSERT_EQ(chmod(roots_.c_str(), 0755), 0);
    std::ofstream(roots_ + "/registry") << "[RootsOwn]\n";
    fs::create_directory(private_);
    ASSERT_EQ(chmod(private_.c_str(), 0700), 0);
    std::ofstream(private_ + "/secret") << "# root's alone\n";
    ASSERT_EQ(chmod((private_ + "/secret").c_str(), 0600), 0);
    MakeHome();
    rootsBefore_ = Listing(roots_);
    privateBefore_ = Listing(private_);
  }
  void TearDown() override { fs::remove_all(base_); }

  // The user's home, empty.
  void MakeHome() {
    fs::remove_all(home_);
    fs::create_directory(home_);
    ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
    ASSERT_EQ(chown(home_.c_str(), kUser.uid, kUser.gid), 0);
  }
  // Root's own folders are as they were.
  void ExpectRootsUntouched() const {
    EXPECT_EQ(Listing(roots_), rootsBefore_);
    EXPECT_EQ(Listing(private_), privateBefore_);
  }

  std::string base_, roots_, private_, home_;
  std::vector<std::string> rootsBefore_, privateBefore_;
};

// Each row: the user lays out the home, then root (or another member of the
// user's group) adds a key to the store in it, found through COM_REGISTRY
// or, with none, through HOME. Whatever root gives an owner is tried by a
// stranger at that moment, and root's own folders must stay as they were.
TEST_F(OwnerTest, RootInAUsersFolderDoesOnlyWhatTheUserCould) {
  const std::string store = home_ + "/com/registry";
  const auto makeFolder = [](const std::string& path, mode_t mode) {
    return mkdir(path.c_str(), mode) == 0 && chmod(path.c_str(), mode) == 0;
  };
  const auto makeFile = [](const std::string& path, const char* text, mode_t mode) {
    std::ofstream(path) << text;
    return chmod(path.c_str(), mode) == 0;
  };
  const auto link = [](const std::string& to, const std::string& at) {
    return symlink(to.c_str(), at.c_str()) == 0;
  };
  struct Row {
    const char* name;
    std::function<bool()> userLaysOut;  // run as the user
    const sandbox::User* actor;         // null: root
    bool throughHome;
    bool added;  // whether the actor's change is made
    std::function<void()> check;
  };
  const Row rows[] = {
      {"b: a lock linked to where only root may make files",
       [&] {
         return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0644) &&
                link(private_ + "/nologin", store + ".lock");
       },
       nullptr, false, false, [] {}},
      {"a lock linked to root's own store, which locks but stays root's",
       [&] {
         return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0644) &&
                link(roots_ + "/registry", store + ".lock");
       },
       nullptr, false, true, [] {}},
      {"c: a store linked to a file of root's alone, which reads as a store",
       [&] { return makeFolder(home_ + "/com", 0755) && link(private_ + "/secret", store); },
       nullptr, false, false, [] {}},
      {"c: a store linked to root's own store",
       [&] { return makeFolder(home_ + "/com", 0755) && link(roots_ + "/registry", store); },
       nullptr, false, false, [] {}},
      {"e: a store not made yet in the user's home", [] { return true; }, nullptr, true, true,
       [&] {
         for (const char* made :
              {"/.config", "/.config/com", "/.config/com/registry", "/.config/com/registry.lock"}) {
           EXPECT_TRUE(OwnedBy(home_ + made, kUser)) << made;
         }
         const sandbox::EnvironmentSetting home("HOME", home_.c_str());
         EXPECT_TRUE(sandbox::RunAsUser(kUser, [] {
           return Holds("ByActor") && AddKey("ByUser") == S_OK && Holds("ByUser");
         }));
       }},
      {"f: a store the user's group shares, changed by another member",
       [&] {
         return makeFolder(home_ + "/com", 02775) && makeFile(store, kProgIdKey, 0664) &&
                AddKey("ByUser") == S_OK;
       },
       &kMember, false, true,
       [&] {
         const sandbox::EnvironmentSetting location("COM_REGISTRY", store.c_str());
         EXPECT_TRUE(sandbox::RunAsUser(kUser, [] {
           return Holds("ByActor") && AddKey("ByUserAgain") == S_OK && Holds("ByUserAgain");
         }));
       }},
      {"g: a store only the user reads",
       [&] { return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0600); },
       nullptr, false, true,
       [&] {
         EXPECT_TRUE(OwnedBy(store, kUser));
         struct stat st;
         ASSERT_EQ(stat(store.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0600u);
       }},
      {"the user's store linked into the user's own folder",
       [&] {
         return makeFolder(home_ + "/com", 0755) && makeFolder(home_ + "/real", 0700) &&
                makeFile(home_ + "/real/registry", kProgIdKey, 0600) &&
                link("../real/registry", store);
       },
       nullptr, false, true,
       [&] {
         EXPECT_TRUE(fs::is_symlink(store));
         EXPECT_TRUE(OwnedBy(home_ + "/real/registry", kUser));
         const sandbox::EnvironmentSetting location("COM_REGISTRY", store.c_str());
         EXPECT_TRUE(sandbox::RunAsUser(kUser, [] {
           return Holds("ByActor") && AddKey("ByUser") == S_OK && Holds("ByUser");
         }));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeHome();
    rootsBefore_ = Listing(roots_);
    privateBefore_ = Listing(private_);
    const sandbox::EnvironmentSetting location("COM_REGISTRY",
                                               row.throughHome ? nullptr : store.c_str());
    const sandbox::EnvironmentSetting config("XDG_CONFIG_HOME", nullptr);
    const sandbox::EnvironmentSetting home("HOME", home_.c_str());
    ASSERT_TRUE(sandbox::RunAsUser(kUser, row.userLaysOut));
    {
      const sandbox::OwnerChangeWatch watch(kStranger);
      const bool added =
          row.actor == nullptr
              ? AddKey("ByActor") == S_OK
              : sandbox::RunAsUser(*row.actor, [] { return AddKey("ByActor") == S_OK; });
      EXPECT_EQ(added, row.added);
      for (const sandbox::OwnerChange& change : watch.changes()) {
        EXPECT_FALSE(change.openToOther) << change.path << " was open to others";
      }
    }
    ExpectRootsUntouched();
    row.check();
  }
}

// A user who swaps the store's folder with a link to root's folder, over and
// over, while root adds keys to the user's store never gets root's store nor
// anything made in root's folder: every step root takes there is the user's.
TEST_F(OwnerTest, AUserSwappingTheStoresFolderNeverReachesRootsFolder) {
  const std::string folder = home_ + "/com";
  const std::string swap = home_ + "/swap";
  const std::string stop = base_ + "/stop";
  ASSERT_TRUE(sandbox::RunAsUser(kUser, [&] {
    if (mkdir(folder.c_str(), 0755) != 0 || symlink(roots_.c_str(), swap.c_str()) != 0) {
      return false;
    }
    std::ofstream(folder + "/registry") << kProgIdKey;
    return true;
  }));
  const std::string started = home_ + "/started";
  std::atomic<bool> swapped{false};
  std::thread swapper([&] {
    swapped = sandbox::RunAsUser(kUser, [&] {
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      if (mkdir(started.c_str(), 0755) != 0) return false;
      long swaps = 0;
      while (access(stop.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < bound) {
        if (renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) != 0) {
          return false;
        }
        ++swaps;
      }
      return swaps > 0;
    });
  });
  // The swapper's process is made before root takes the store's lock, which
  // a process forked meanwhile would hold on to.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(started.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const sandbox::EnvironmentSetting location("COM_REGISTRY", (folder + "/registry").c_str());
  int added = 0;
  // The swaps reached root's folder within a few registrations when the
  // store was looked up by name at each step.
  for (int i = 0; i < 200 && Listing(roots_) == rootsBefore_; ++i) {
    if (AddKey("ByRoot") == S_OK) ++added;
  }
  std::ofstream(stop) << "";
  swapper.join();
  EXPECT_TRUE(swapped);
  ExpectRootsUntouched();
  EXPECT_GT(added, 0);  // the store was reached while it was the user's folder
}

}  // namespace
}  // namespace com
