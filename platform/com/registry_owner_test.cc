// Whose the store's files are, and what is reached through them, when root
// or several users work with one store: root working in a user's folder
// reaches, makes, follows and gives away only what that user could.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/com/registry.h"
#include "platform/com/testing/test_store.h"
#include "platform/files/files.h"
#include "platform/files/identity.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/owner_change_watch.h"

namespace com {
namespace {

namespace fs = std::filesystem;

constexpr char kProgIdKey[] = "[Some.Thing\\CLSID]\n@=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"\n";

const sandbox::User kUser{4242, 4343, {}};
// Whose what root makes as the user is: the system does not know the user,
// so it shows no group of theirs.
const sandbox::User kMadeAsTheUser{kUser.uid, files::kOverflowGroup, {}};
// Another member of the user's group, a user of no group of theirs, and a
// user with files of their own.
const sandbox::User kMember{4545, 4545, {4343}};
const sandbox::User kStranger{4646, 4646, {}};
const sandbox::User kOther{4747, 4747, {}};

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
// root's store, a folder only root enters with a file in it, root's folders
// that users share (sticky and open to all, and of the user's group), and
// the user's home.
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
    sticky_ = base_ + "/sticky";
    fs::create_directory(sticky_);
    ASSERT_EQ(chmod(sticky_.c_str(), 01777), 0);
    shared_ = base_ + "/shared";
    fs::create_directory(shared_);
    ASSERT_EQ(chown(shared_.c_str(), 0, kUser.gid), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 02775), 0);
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

  std::string base_, roots_, private_, sticky_, shared_, home_;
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
    std::string location;               // empty: found through HOME
    bool added;                         // whether the actor's change is made
    std::function<void()> check;
  };
  const Row rows[] = {
      {"b: a lock linked to where only root may make files",
       [&] {
         return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0644) &&
                link(private_ + "/nologin", store + ".lock");
       },
       nullptr, store, false, [] {}},
      {"a lock linked to root's own store, which locks but stays root's",
       [&] {
         return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0644) &&
                link(roots_ + "/registry", store + ".lock");
       },
       nullptr, store, true, [] {}},
      {"c: a store linked to a file of root's alone, which reads as a store",
       [&] { return makeFolder(home_ + "/com", 0755) && link(private_ + "/secret", store); },
       nullptr, store, false, [] {}},
      {"c: a store linked to root's own store",
       [&] { return makeFolder(home_ + "/com", 0755) && link(roots_ + "/registry", store); },
       nullptr, store, false, [] {}},
      {"e: a store not made yet in the user's home", [] { return true; }, nullptr, "", true,
       [&] {
         for (const char* made :
              {"/.config", "/.config/com", "/.config/com/registry", "/.config/com/registry.lock"}) {
           EXPECT_TRUE(OwnedBy(home_ + made, kMadeAsTheUser)) << made;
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
       &kMember, store, true,
       [&] {
         const sandbox::EnvironmentSetting location("COM_REGISTRY", store.c_str());
         EXPECT_TRUE(sandbox::RunAsUser(kUser, [] {
           return Holds("ByActor") && AddKey("ByUserAgain") == S_OK && Holds("ByUserAgain");
         }));
       }},
      {"g: a store only the user reads",
       [&] { return makeFolder(home_ + "/com", 0755) && makeFile(store, kProgIdKey, 0600); },
       nullptr, store, true,
       [&] {
         EXPECT_TRUE(OwnedBy(store, kMadeAsTheUser));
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
       nullptr, store, true,
       [&] {
         EXPECT_TRUE(fs::is_symlink(store));
         EXPECT_TRUE(OwnedBy(home_ + "/real/registry", kMadeAsTheUser));
         const sandbox::EnvironmentSetting location("COM_REGISTRY", store.c_str());
         EXPECT_TRUE(sandbox::RunAsUser(kUser, [] {
           return Holds("ByActor") && AddKey("ByUser") == S_OK && Holds("ByUser");
         }));
       }},
      {"a store of the user's in root's sticky folder open to all",
       [&] { return makeFile(sticky_ + "/registry", kProgIdKey, 0644); }, nullptr,
       sticky_ + "/registry", true,
       [&] {
         EXPECT_TRUE(OwnedBy(sticky_ + "/registry", kUser));
         EXPECT_TRUE(OwnedBy(sticky_ + "/registry.lock", kUser));
       }},
      {"a store of the user's in root's folder of the user's group",
       [&] { return makeFile(shared_ + "/registry", kProgIdKey, 0664); }, nullptr,
       shared_ + "/registry", true,
       [&] {
         EXPECT_TRUE(OwnedBy(shared_ + "/registry", kUser));
         EXPECT_TRUE(OwnedBy(shared_ + "/registry.lock", kUser));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeHome();
    for (const std::string& folder : {sticky_, shared_}) {
      for (const char* name : {"/registry", "/registry.lock"}) fs::remove(folder + name);
    }
    rootsBefore_ = Listing(roots_);
    privateBefore_ = Listing(private_);
    const sandbox::EnvironmentSetting location(
        "COM_REGISTRY", row.location.empty() ? nullptr : row.location.c_str());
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

// Root adding a key, with the way to the store laid out by root as each row
// says: no user's say takes root into what another user, or a group the
// user cannot be shown to have, may change, and nothing blocks it there.
// Each row's victims are as they were and nothing new lies beside them.
TEST_F(OwnerTest, OneUsersSayNeverReachesAnothersFiles) {
  const std::string others = base_ + "/v";
  const std::string rootsGroup = base_ + "/rootsgroup";
  // A lock only root may open, in a folder all may go through.
  const std::string heldLock = base_ + "/held.lock";
  files::UniqueFd held(-1);
  const sandbox::WaitingProcess othersProcess(kOther);
  ASSERT_GT(othersProcess.pid(), 0);
  const auto file = [](const std::string& path, const sandbox::User& owner, mode_t mode) {
    std::ofstream(path) << kProgIdKey;
    return chown(path.c_str(), owner.uid, owner.gid) == 0 && chmod(path.c_str(), mode) == 0;
  };
  const auto folder = [](const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    return mkdir(path.c_str(), mode) == 0 && chown(path.c_str(), uid, gid) == 0 &&
           chmod(path.c_str(), mode) == 0;
  };
  const auto userLink = [](const std::string& to, const std::string& at) {
    return symlink(to.c_str(), at.c_str()) == 0 && lchown(at.c_str(), kUser.uid, kUser.gid) == 0;
  };
  // The user's home links its store to the other user's store.
  const auto linkToOthers = [&] {
    return folder(others, kOther.uid, kOther.gid, 0700) &&
           file(others + "/registry", kOther, 0600) &&
           userLink(others + "/registry", home_ + "/registry");
  };
  struct Row {
    const char* name;
    std::function<bool()> layOut;
    std::string location;
    std::vector<std::string> victims;  // folders that must stay as they were
  } const rows[] = {
      {"through another user's folder and back",
       linkToOthers,
       others + "/../home/registry",
       {others}},
      {"through another user's process",
       linkToOthers,
       "/proc/" + std::to_string(othersProcess.pid()) + "/root" + home_ + "/registry",
       {others}},
      {"a user the system does not know, in a folder of root's group",
       [&] {
         return chown(home_.c_str(), kUser.uid, 0) == 0 && folder(rootsGroup, 0, 0, 0770) &&
                file(rootsGroup + "/registry", {0, 0, {}}, 0660) &&
                userLink(rootsGroup + "/registry", home_ + "/registry");
       },
       home_ + "/registry",
       {rootsGroup}},
      {"a member's link in place of the lock, to a lock root holds",
       [&] {
         std::ofstream(heldLock) << "";
         held = files::UniqueFd(open(heldLock.c_str(), O_RDONLY | O_CLOEXEC));
         return held.get() >= 0 && flock(held.get(), LOCK_EX) == 0 &&
                chmod(heldLock.c_str(), 0600) == 0 &&
                file(shared_ + "/registry", {0, 0, {}}, 0664) &&
                sandbox::RunAsUser(kMember, [this, &heldLock] {
                  return symlink(heldLock.c_str(), (shared_ + "/registry.lock").c_str()) == 0;
                });
       },
       shared_ + "/registry",
       {shared_}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeHome();
    fs::remove_all(others);
    fs::remove_all(rootsGroup);
    fs::remove(heldLock);
    for (const char* name : {"/registry", "/registry.lock"}) fs::remove(shared_ + name);
    held = files::UniqueFd(-1);
    ASSERT_TRUE(row.layOut());
    std::vector<std::vector<std::string>> before;
    for (const std::string& victim : row.victims) before.push_back(Listing(victim));
    const sandbox::EnvironmentSetting location("COM_REGISTRY", row.location.c_str());
    // A fault shows as a failure, not as a test that waits for ever.
    auto added = std::async(std::launch::async, [] { return AddKey("ByRoot"); });
    if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the change waits for a lock it should never have taken";
      held = files::UniqueFd(-1);
    }
    EXPECT_NE(added.get(), S_OK);
    for (size_t i = 0; i < row.victims.size(); ++i) {
      EXPECT_EQ(Listing(row.victims[i]), before[i]) << row.victims[i];
    }
  }
}

// Root takes no class from a user's store, so it never loads the library
// such a class names: whether the store is found through COM_REGISTRY or
// HOME in the user's home, or is a file of the user's in root's folder, the
// class is not registered for root. Root's own store is taken. Each row
// runs in a process of its own, where the library's constructor would note
// that it ran.
TEST_F(OwnerTest, RootRunsNoLibraryAUsersStoreNames) {
  static constexpr CLSID kClass = {
      0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  const std::string marker = base_ + "/loaded";
  const auto registerProbe = [] {
    return Registry::Update([](RegistryKey& root) {
             RegistryKey* key = root.Create("CLSID\\" + GuidToString(kClass));
             key->Create("InprocServer32")->SetValue("", LOAD_PROBE_PATH);
             root.Create("Some.Thing\\CLSID")->SetValue("", GuidToString(kClass));
             return S_OK;
           }) == S_OK;
  };
  struct Row {
    const char* name;
    std::string location;  // empty: found through HOME
    const sandbox::User* registrar;
    bool taken;
  } const rows[] = {
      {"the user's home, through COM_REGISTRY", home_ + "/registry", &kUser, false},
      {"the user's home, through HOME", "", &kUser, false},
      {"a store of the user's in root's folder", sticky_ + "/registry", &kUser, false},
      {"root's own store", roots_ + "/registry", nullptr, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeHome();
    fs::remove(marker);
    fs::remove(sticky_ + "/registry");
    const sandbox::EnvironmentSetting location(
        "COM_REGISTRY", row.location.empty() ? nullptr : row.location.c_str());
    const sandbox::EnvironmentSetting config("XDG_CONFIG_HOME", nullptr);
    const sandbox::EnvironmentSetting home("HOME", home_.c_str());
    const sandbox::EnvironmentSetting probe("COM_LOAD_PROBE", marker.c_str());
    ASSERT_TRUE(row.registrar ? sandbox::RunAsUser(*row.registrar, registerProbe)
                              : registerProbe());
    EXPECT_TRUE(sandbox::RunAsUser({0, 0, {}}, [&row] {
      void* factory = nullptr;
      const HRESULT activated =
          CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, IID_IClassFactory, &factory);
      CLSID clsid;
      const HRESULT named = CLSIDFromProgID(u"Some.Thing", &clsid);
      if (row.taken ? activated != REGDB_E_CLASSNOTREG && named == S_OK
                    : activated == REGDB_E_CLASSNOTREG && named == CO_E_CLASSSTRING) {
        return true;
      }
      std::fprintf(stderr, "activation 0x%08X, ProgID 0x%08X\n", static_cast<unsigned>(activated),
                   static_cast<unsigned>(named));
      return false;
    }));
    EXPECT_EQ(Read(marker), row.taken ? "loaded by 0\n" : "");
  }
}

}  // namespace
}  // namespace com
