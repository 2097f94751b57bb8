/*
 * Tests the registration store from both sides: changes go in through Registry::Update and are
 * read back through Registry::Read, CLSIDFromProgID or the file's own text, type, mode and owner.
 * A test of the file first makes a TestStore, which points COM_REGISTRY at a path in a fresh
 * folder, so it must exist before the first call that reads or changes the store. Tests of the
 * tree in memory need only a RegistryKey. Helpers build deep key paths, odd files and a store
 * owned by another user, and run the readers on a watched thread.
 */
#include "platform/com/registry.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/com/testing/test_store.h"
#include "platform/files/identity.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/environment_setting.h"

namespace com {
namespace {

TEST(RegistryTest, KeysAndValuesSurviveTheFile) {
  TestStore store;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              RegistryKey* key = root.Create("Some.Thing\\CLSID");
              key->SetValue("", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
              // Quotes, backslashes and line ends all have a meaning in the file's quoted,
              // line-based text. Written unescaped, any of them would end the string or the line
              // early, so both the name and the value carry some.
              key->SetValue("Odd \"name\"", "back\\slash\nnew line\r\"quoted\"");
              root.Create("Empty\\Leaf");
              // Some.Thing already exists as the parent of CLSID, so Create returns that key and
              // must leave its subkey in place.
              root.Create("Some.Thing")->SetValue("", "");
              return S_OK;
            }),
            S_OK);
  const RegistryKey root = store.Read();
  const RegistryKey* key = root.Find("some.thing\\clsid");  // any letter case
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*key->Value(""), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(*key->Value("ODD \"NAME\""), "back\\slash\nnew line\r\"quoted\"");
  ASSERT_NE(root.Find("Empty\\Leaf"), nullptr);
  EXPECT_TRUE(root.Find("Empty\\Leaf")->values().empty());
  ASSERT_NE(root.Find("Some.Thing")->Value(""), nullptr);  // set to "", not absent
  // Empty was made only on the way to Leaf. It exists, but its unnamed value was never set, so
  // Value returns null and not an empty string.
  EXPECT_EQ(root.Find("Empty")->Value(""), nullptr);
  // Names keep the case they were written with.
  EXPECT_NE(store.Text().find("[Some.Thing\\CLSID]"), std::string::npos);
}

TEST(RegistryTest, CreateRefusesBadNamesAndRemoveTakesTheSubtree) {
  RegistryKey root;
  EXPECT_EQ(root.Create(""), nullptr);
  // As a path this is A, an empty name, then B: each pair of backslashes in the literal is one
  // separator. The next path ends in an empty name in the same way.
  EXPECT_EQ(root.Create("A\\\\B"), nullptr);
  EXPECT_EQ(root.Create("A\\"), nullptr);
  EXPECT_EQ(root.Create("A\\B\nC"), nullptr);
  // A is a good name, but the one after it is a byte over the limit. The whole path must be
  // checked before the first key is made, or A would be left behind.
  EXPECT_EQ(root.Create("A\\" + std::string(kMaxKeyNameLength + 1, 'N')), nullptr);
  EXPECT_TRUE(root.subkeys().empty());  // nothing made on the way
  root.Create("A\\B\\C");
  // A name of exactly kMaxKeyNameLength bytes is still accepted, so the limit is inclusive.
  EXPECT_NE(root.Create("A\\" + std::string(kMaxKeyNameLength, 'N')), nullptr);
  EXPECT_FALSE(root.Remove("A\\X"));
  // Remove ignores letter case as Find does. C goes with B, while the parent A stays.
  EXPECT_TRUE(root.Remove("a\\b"));
  EXPECT_EQ(root.Find("A\\B\\C"), nullptr);
  EXPECT_NE(root.Find("A"), nullptr);
}

TEST(RegistryTest, MissingFileIsAnEmptyStore) {
  TestStore store;
  EXPECT_TRUE(store.Read().subkeys().empty());
}

TEST(RegistryTest, MalformedFileIsNotReadNorOverwritten) {
  TestStore store;
  // The quote opened before unterminated closes only after the equals sign, so x stands where the
  // equals sign should be. The lines before it are good, which shows that one bad line refuses the
  // whole file.
  const std::string text = "[Good]\n@=\"yes\"\n\"unterminated=\"x\"\n";
  std::ofstream(store.path()) << text;
  RegistryKey root;
  EXPECT_EQ(Registry::Read(&root), REGDB_E_READREGDB);
  // The change does nothing and reports success, so the error can only come from reading. Going on
  // from a partly read tree would write the store back without what could not be parsed.
  EXPECT_EQ(Registry::Update([](RegistryKey&) { return S_OK; }), REGDB_E_READREGDB);
  EXPECT_EQ(store.Text(), text);
}

TEST(RegistryTest, FailedChangeWritesNothing) {
  TestStore store;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Kept");
              return S_OK;
            }),
            S_OK);
  // The callback's failure is returned as it is, and the tree in which Lost was already made is
  // dropped.
  EXPECT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Lost");
              return E_FAIL;
            }),
            E_FAIL);
  const RegistryKey root = store.Read();
  EXPECT_NE(root.Find("Kept"), nullptr);
  EXPECT_EQ(root.Find("Lost"), nullptr);
}

// A key path of depth names, each of length letters "K", the first of them
// starting with first.
std::string DeepPath(size_t depth, size_t length = 1, char first = 'K') {
  const std::string name(length, 'K');
  // Only the first name differs, so paths with different first letters share no key at all.
  // DeepPath(3, 2, 'A') gives AK\KK\KK. The length must be at least 1, since substr(1) throws on
  // an empty name.
  std::string path = first + name.substr(1);
  for (size_t i = 1; i < depth; ++i) path += "\\" + name;
  return path;
}

// A good entry to put ahead of a bad one. A reader that stopped at the bad part but kept what came
// before would find this class and return S_OK.
constexpr char kProgIdKey[] = "[Some.Thing\\CLSID]\n@=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"\n";

// A sparse file: text, then zeros up to end, then tail.
void WriteSparse(const std::string& path, const std::string& text, off_t end,
                 const std::string& tail = "") {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Extending the file this way leaves a hole that reads as zeros and takes hardly any disk space,
  // so files just over the limits are cheap to make.
  EXPECT_EQ(ftruncate(fd, end), 0);
  // The tail starts at end, so the file is end plus the tail's length long. With "#", an end of
  // kMaxLineLength + 1 and a newline as tail, the first line is one byte too long.
  EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), end), static_cast<ssize_t>(tail.size()));
  close(fd);
}

// What a file is: its type, its size and where it links to.
std::string Describe(const std::string& path) {
  // lstat looks at a link itself, so a link replaced by a regular file gives a different text even
  // when the content behind it is the same.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "absent";
  // read_symlink fails on anything but a link and then returns an empty path, which leaves the
  // last part of the text blank.
  std::error_code ignored;
  return std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_size) + " " +
         std::filesystem::read_symlink(path, ignored).string();
}

struct Refusals {
  HRESULT read, progId, update;
  long memory;  // how much the peak resident size grew, in KiB
};

// Reads the store every way it is read, on a thread of its own. Readers not
// done after a generous wait are blocked or reading without end, which
// nothing can stop: the tests end there rather than hang.
Refusals ReadEveryWay() {
  std::promise<Refusals> promise;
  std::future<Refusals> done = promise.get_future();
  // The thread uses the promise in this frame. That is why a timeout must abort: returning would
  // destroy the promise under a running reader, and joining would wait forever.
  std::thread reader([&promise] {
    rusage before;
    // ru_maxrss is the peak of the whole process so far, so the difference counts only growth
    // beyond any earlier peak.
    getrusage(RUSAGE_SELF, &before);
    Refusals results;
    RegistryKey root;
    results.read = Registry::Read(&root);
    CLSID clsid;
    results.progId = CLSIDFromProgID(u"Some.Thing", &clsid);
    // Update has to read the store before it can change it, so it must refuse what the two calls
    // above refuse.
    results.update = Registry::Update([](RegistryKey&) { return S_OK; });
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    results.memory = after.ru_maxrss - before.ru_maxrss;
    // The future becomes ready only here, so the ten seconds cover all three calls together.
    promise.set_value(results);
  });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "The store's readers hang or read without end.\n");
    std::abort();
  }
  reader.join();
  return done.get();
}

TEST(RegistryTest, AHostileStoreIsRefusedByEveryReaderAndLeftAsItIs) {
  const struct {
    const char* what;
    std::function<void(const std::string& path)> make;
  } kCases[] = {
      {"a key too deep",
       [](const std::string& path) {
         std::ofstream(path) << kProgIdKey << "[" << DeepPath(200000) << "]\n";
       }},
      {"a key of 512 names of 4,000 bytes",
       [](const std::string& path) {
         // The depth is at its limit and not over it, so the refusal has to come from length. At a
         // depth of 512 the path is 512 * 4,000 + 511 = 2,048,511 bytes long.
         std::ofstream(path) << kProgIdKey << "[" << DeepPath(kMaxKeyDepth, 4000) << "]\n";
       }},
      {"a key name too long",
       [](const std::string& path) {
         // A depth of 1 gives a single name without separators, here one byte over the limit.
         std::ofstream(path) << kProgIdKey << "[A\\" << DeepPath(1, kMaxKeyNameLength + 1) << "]\n";
       }},
      {"a line too long",
       [](const std::string& path) { WriteSparse(path, "#", kMaxLineLength + 1, "\n"); }},
      {"a file too large",
       [](const std::string& path) {
         WriteSparse(path, std::string(kProgIdKey) + "#", kMaxStoreSize + 1);
       }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"a link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"a directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestStore store;
    c.make(store.path());
    const std::string before = Describe(store.path());
    // Text() would block on the FIFO and never end on /dev/zero, so only regular files are read.
    // symlink_status does not follow the link, so a link never counts as regular.
    const bool regular =
        std::filesystem::is_regular_file(std::filesystem::symlink_status(store.path()));
    const std::string text = regular ? store.Text() : "";
    const Refusals results = ReadEveryWay();
    EXPECT_EQ(results.read, REGDB_E_READREGDB);
    EXPECT_EQ(results.progId, REGDB_E_READREGDB);
    EXPECT_EQ(results.update, REGDB_E_READREGDB);
    // Both sides are in KiB: 32 << 10 is 32,768 KiB, or 32 MiB. A reader that took in /dev/zero or
    // a whole oversized file before refusing it would be likely to pass this.
    EXPECT_LT(results.memory, 32 << 10);
    EXPECT_EQ(Describe(store.path()), before);
    if (regular) {
      EXPECT_TRUE(store.Text() == text);  // not printed: it can be megabytes
    }
  }
  // Nor is a lock made beside what a link leads to when that is no store.
  std::error_code ignored;
  // remove returns true only when it deleted something, so a lock file made there would fail the
  // test.
  EXPECT_FALSE(std::filesystem::remove("/dev/zero.lock", ignored));
}

TEST(RegistryTest, TheLargestKeyAllowedSurvivesTheFile) {
  TestStore store;
  const std::string path = DeepPath(kMaxKeyDepth, kMaxKeyNameLength);
  std::ofstream(store.path()) << "[" << path << "]\n@=\"bottom\"\n";
  // The added key makes Update write the store anew, so the key at both limits has to pass through
  // the parser, the writer and the parser again.
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Other")->SetValue("", "x");
              return S_OK;
            }),
            S_OK);
  const RegistryKey root = store.Read();
  ASSERT_NE(root.Find(path), nullptr);
  EXPECT_EQ(*root.Find(path)->Value(""), "bottom");
}

TEST(RegistryTest, ADeepStoreWithLongNamesIsWrittenBackWithinTwiceItsSize) {
  TestStore store;
  std::string text;
  // Four chains that share no key and hold no values. Each must be written for its deepest key
  // alone, or it would be lost from the file.
  for (char first : {'A', 'B', 'C', 'D'}) {
    text += "[" + DeepPath(kMaxKeyDepth, kMaxKeyNameLength, first) + "]\n";
  }
  text += "[" + DeepPath(kMaxKeyDepth, kMaxKeyNameLength) + "]\n@=\"valued\"\n";
  std::ofstream(store.path()) << text;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Other")->SetValue("", "x");
              return S_OK;
            }),
            S_OK);
  // Giving every parent a line of its own would repeat the upper names on each line. A chain of
  // 512 names would then take 1 + 2 + ... + 512 = 131,328 names in place of 512, far beyond this
  // bound.
  EXPECT_LE(store.Text().size(), 2 * text.size());
  const RegistryKey root = store.Read();
  for (char first : {'A', 'B', 'C', 'D'}) {
    EXPECT_NE(root.Find(DeepPath(kMaxKeyDepth, kMaxKeyNameLength, first)), nullptr) << first;
  }
  EXPECT_EQ(*root.Find(DeepPath(kMaxKeyDepth, kMaxKeyNameLength))->Value(""), "valued");
}

TEST(RegistryTest, AStoreWithEveryKeyOnALineOfItsOwnStillLoads) {
  TestStore store;
  // Here each parent has its own line before its children, and CLSID has no values. Naming a key
  // that a longer path also implies must not count as an error or reset it.
  std::ofstream(store.path()) << "[CLSID]\n[CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}]\n"
                                 "@=\"Some Class\"\n"
                                 "[CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\\InprocServer32]\n"
                                 "@=\"/opt/some.so\"\n";
  const RegistryKey root = store.Read();
  EXPECT_EQ(*root.Find("CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}")->Value(""), "Some Class");
  EXPECT_EQ(*root.Find("CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\\InprocServer32")->Value(""),
            "/opt/some.so");
}

// Create does not limit the depth (ADeepTreeIsFreedWithoutRecursion makes 200,000 levels), so
// limits on the file have to be checked when Update writes. Otherwise a store could be saved that
// every later read refuses.
TEST(RegistryTest, AChangeTooLargeToReadBackWritesNothing) {
  const struct {
    const char* what;
    std::function<void(RegistryKey& root)> change;
  } kCases[] = {
      {"a key too deep", [](RegistryKey& root) { root.Create(DeepPath(kMaxKeyDepth + 1)); }},
      {"a line too long",
       [](RegistryKey& root) {
         // The text alone fills a whole line, so the value's name and quotes push it over the
         // limit.
         root.Create("Long")->SetValue("", std::string(kMaxLineLength, 'x'));
       }},
      {"a store too large",
       [](RegistryKey& root) {
         // The 100 bytes left over make room for the name and quotes, so each line is within its
         // limit and only the total is too large.
         const std::string text(kMaxLineLength - 100, 'x');
         // The bound is inclusive, so that the texts alone exceed the limit. With a limit of 1,000
         // and texts of 300, the quotient is 3 and i runs from 0 to 3: four texts, 1,200 bytes.
         for (size_t i = 0; i <= kMaxStoreSize / text.size(); ++i) {
           root.Create("Large")->SetValue(std::to_string(i), text);
         }
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestStore store;
    ASSERT_EQ(Registry::Update([](RegistryKey& root) {
                root.Create("Kept");
                return S_OK;
              }),
              S_OK);
    const std::string before = store.Text();
    // The callback returns S_OK, so the error is Update's own, and it is the one for writing and
    // not the one for reading.
    EXPECT_EQ(Registry::Update([&c](RegistryKey& root) {
                c.change(root);
                return S_OK;
              }),
              REGDB_E_WRITEREGDB);
    EXPECT_TRUE(store.Text() == before);  // not printed: it can be megabytes
  }
}

TEST(RegistryTest, ARewriteKeepsTheStoresMode) {
  TestStore store;
  std::ofstream(store.path()) << "[Kept]\n";
  // New files commonly get 0644, so a rewrite that made its file with default permissions would
  // show up as a changed mode.
  ASSERT_EQ(chmod(store.path().c_str(), 0600), 0);
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Added");
              return S_OK;
            }),
            S_OK);
  struct stat st;
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(store.Read().Find("Added"), nullptr);
}

// Makes the store with kProgIdKey and gives it and its folder to user 4242
// of group 4343; returns the folder.
std::string UsersStore(const TestStore& store) {
  const std::string& dir = store.dir();
  std::ofstream(store.path()) << kProgIdKey;
  // Giving files away takes root's rights, so tests that use this must run as root. The user needs
  // the folder as well, to make files beside the store.
  EXPECT_EQ(chown(dir.c_str(), 4242, 4343), 0);
  EXPECT_EQ(chown(store.path().c_str(), 4242, 4343), 0);
  return dir;
}

// A user's private store changed by root (a registration run with the
// user's store) stays the user's: its owner and mode, and the lock beside
// it, so that the user can still read and change it. The user is unknown to
// the system, so root's rewrite shows no group of theirs: the overflow group.
TEST(RegistryTest, AStoreChangedByRootStaysItsUsers) {
  TestStore store;
  UsersStore(store);
  ASSERT_EQ(chmod(store.path().c_str(), 0600), 0);
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("ByRoot");
              return S_OK;
            }),
            S_OK);
  struct stat st;
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, files::kOverflowGroup);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The user has no supplementary groups and the mode is 0600, so only ownership lets these calls
  // through.
  EXPECT_TRUE(sandbox::RunAsUser({4242, 4343, {}}, [] {
    CLSID clsid;
    const HRESULT found = CLSIDFromProgID(u"Some.Thing", &clsid);
    const HRESULT changed = Registry::Update([](RegistryKey& root) {
      root.Create("ByUser");
      return S_OK;
    });
    if (found == S_OK && changed == S_OK) return true;
    std::fprintf(stderr, "as the user: read 0x%08X, changed 0x%08X\n", static_cast<unsigned>(found),
                 static_cast<unsigned>(changed));
    return false;
  }));
  // Root takes nothing from a user's store, so the text tells what it holds.
  EXPECT_NE(store.Text().find("[ByRoot]"), std::string::npos);
  EXPECT_NE(store.Text().find("[ByUser]"), std::string::npos);
  // The user's own change has rewritten the store since the first stat, so the owner is checked
  // again.
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
}

TEST(RegistryTest, WhatLiesUnderTheTemporaryNameIsReplacedNotOpened) {
  TestStore store;
  std::ofstream(store.path()) << "[Kept]\n";
  const std::string temporary = store.path() + ".new";
  const std::string elsewhere = store.path() + ".elsewhere";
  std::ofstream(elsewhere) << "untouched";
  // A FIFO would take the new store (or, without a reader, block its
  // writer; the reader here keeps a fault from hanging the test); a link
  // would send it elsewhere.
  int fifoReader = -1;
  // Each entry puts something at the temporary name. The second can do so only because the loop
  // checks that Update left nothing there after the first.
  const std::function<void()> kLeftovers[] = {
      [&] {
        ASSERT_EQ(mkfifo(temporary.c_str(), 0644), 0);
        // O_NONBLOCK lets the open return at once although no writer has the FIFO open.
        fifoReader = open(temporary.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fifoReader, 0);
      },
      [&] { ASSERT_EQ(symlink(elsewhere.c_str(), temporary.c_str()), 0); },
  };
  for (const auto& leave : kLeftovers) {
    leave();
    ASSERT_EQ(Registry::Update([](RegistryKey& root) {
                root.Create("Added");
                return S_OK;
              }),
              S_OK);
    EXPECT_NE(store.Read().Find("Kept"), nullptr);
    EXPECT_NE(store.Read().Find("Added"), nullptr);
    // symlink_status sees a link itself, so a link left behind counts even if its target is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
  }
  close(fifoReader);
  std::ifstream in(elsewhere);
  // A writer that followed the link would have put the store's text here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
}

TEST(RegistryTest, ARewriteThroughALinkChangesItsTargetAndKeepsTheLink) {
  const struct {
    const char* what;
    // Each link beside the store and its text, in which "@" stands for their folder.
    std::vector<std::pair<std::string, std::string>> links;
    bool targetExists;
  } kCases[] = {
      {"an absolute link", {{"registry", "@/real/registry"}}, true},
      {"a relative link", {{"registry", "real/registry"}}, true},
      {"a link to a link", {{"registry", "middle"}, {"middle", "real/registry"}}, true},
      {"a link to a store yet to be made", {{"registry", "real/registry"}}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestStore store;
    const std::string dir = std::filesystem::path(store.path()).parent_path().string();
    const std::string target = dir + "/real/registry";
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/real"));
    if (c.targetExists) std::ofstream(target) << "[Kept]\n";
    for (const auto& [link, to] : c.links) {
      // "@/real/registry" becomes the folder followed by /real/registry. Other texts are used as
      // they are, and the system resolves them from the link's own folder.
      const std::string text = to[0] == '@' ? dir + to.substr(1) : to;
      ASSERT_EQ(symlink(text.c_str(), (dir + "/" + link).c_str()), 0);
    }
    const std::string before = Describe(store.path());
    ASSERT_EQ(Registry::Update([](RegistryKey& root) {
                root.Create("Added");
                return S_OK;
              }),
              S_OK);
    // Renaming a new file over the link would turn it into a regular file and leave the target as
    // it was. An unchanged type, size and link text rule that out.
    EXPECT_EQ(Describe(store.path()), before);
    const RegistryKey root = store.Read();
    EXPECT_NE(root.Find("Added"), nullptr);
    EXPECT_EQ(root.Find("Kept") != nullptr, c.targetExists);
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
  }
}

TEST(RegistryTest, ADeepTreeIsFreedWithoutRecursion) {
  auto root = std::make_unique<RegistryKey>();
  // Destroying nested keys by recursion would take stack for every level, and 200,000 levels can
  // exhaust a usual thread stack.
  RegistryKey* bottom = root->Create(DeepPath(200000));
  ASSERT_NE(bottom, nullptr);
  bottom->Create("Leaf");
  // The path is relative to the top key, so it names level 100,001. That level and all below it
  // go, and the pointer bottom is no longer valid.
  EXPECT_TRUE(root->Find("K")->Remove(DeepPath(100000)));  // the lower half
  // The upper 100,000 levels are still there, so this only adds the missing lower ones.
  root->Create(DeepPath(200000));
  root.reset();  // the whole tree
}

TEST(RegistryTest, ConcurrentChangesAreNeverLost) {
  TestStore store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        Registry::Update([&](RegistryKey& root) {
          // Each thread and round has its own name, from 0-0 to 7-9. Two updates that read the
          // same old store would overwrite each other and leave fewer than 8 * 10 = 80 values.
          root.Create("Counts")->SetValue(std::to_string(t) + "-" + std::to_string(i), "x");
          return S_OK;
        });
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(store.Read().Find("Counts")->values().size(), 80u);
}

TEST(RegistryTest, LocationFollowsTheEnvironment) {
  const struct {
    const char* registry;
    const char* config;
    const char* location;
  } kCases[] = {
      {"/somewhere/store", "/config", "/somewhere/store"},
      {nullptr, "/config", "/config/com/registry"},
      {"", "/config", "/config/com/registry"},                       // empty: not set
      {nullptr, "relative", "/home/merchant/.config/com/registry"},  // not absolute: ignored
      {nullptr, nullptr, "/home/merchant/.config/com/registry"},
  };
  for (const auto& c : kCases) {
    // A null pointer stands for an unset variable. HOME is fixed so that the last fallback,
    // .config under it, gives a known path.
    const sandbox::EnvironmentSetting registry("COM_REGISTRY", c.registry);
    const sandbox::EnvironmentSetting config("XDG_CONFIG_HOME", c.config);
    const sandbox::EnvironmentSetting home("HOME", "/home/merchant");
    EXPECT_EQ(Registry::Location(), c.location)
        << (c.registry ? c.registry : "(unset)") << " " << (c.config ? c.config : "(unset)");
  }
}

}  // namespace
}  // namespace com
