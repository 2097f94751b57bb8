#include "tools/order-download/output_file.h"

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
#include <string>

#include "gtest/gtest.h"
#include "platform/files/files.h"
#include "platform/files/identity.h"
#include "sandbox/testing/as_user.h"

namespace halvet {
namespace {

using std::string_literals::operator""s;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Root writing a download into a user's folder opens there only what the
// user could, and what it makes is the user's: a link of the user's to a
// file of root's alone is not written through, nor one into a folder of a
// group the user cannot be shown to have (the user is unknown to the
// system; the folder's group is root's).
TEST(OutputFileTest, RootWritingInAUsersFolderOpensOnlyWhatTheUserCould) {
  const sandbox::User user{4242, 4343, {}};
  char made[] = "/tmp/halvet-output-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string dir = made;
  const std::string home = dir + "/home", secret = dir + "/secret";
  const std::string rootsGroup = dir + "/rootsgroup", shared = rootsGroup + "/shared.txt";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_TRUE(std::filesystem::create_directory(rootsGroup));
  ASSERT_EQ(chmod(rootsGroup.c_str(), 0770), 0);
  const auto linkData = [&home](const std::string& to) {
    return [&home, to] { return symlink(to.c_str(), (home + "/data.txt").c_str()) == 0; };
  };
  struct Row {
    const char* name;
    gid_t homeGroup;
    std::function<bool()> userLaysOut;  // run as the user
    bool opened;
    std::string written;  // where the text lands
  } const rows[] = {
      {"a new file", user.gid, [] { return true; }, true, home + "/data.txt"},
      {"linked to a file of root's alone", user.gid, linkData(secret), false, ""},
      {"linked to a file of the user's own", user.gid,
       [&] {
         std::ofstream(home + "/real.txt") << "old";
         return symlink("real.txt", (home + "/data.txt").c_str()) == 0;
       },
       true, home + "/real.txt"},
      {"in a folder of root's group, linked to that group's file", 0, linkData(shared), false, ""},
      {"in a folder of root's group, linked to where that group makes files", 0,
       linkData(rootsGroup + "/new.txt"), false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(home);
    ASSERT_TRUE(std::filesystem::create_directory(home));
    ASSERT_EQ(chown(home.c_str(), user.uid, row.homeGroup), 0);
    std::ofstream(secret) << "root's alone";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    std::ofstream(shared) << "root's group's";
    ASSERT_EQ(chmod(shared.c_str(), 0660), 0);
    ASSERT_TRUE(sandbox::RunAsUser(user, row.userLaysOut));
    OutputFile file;
    std::string error;
    ASSERT_EQ(file.Open(home + "/data.txt", nullptr, &error), row.opened) << error;
    EXPECT_EQ(Read(secret), "root's alone");
    EXPECT_EQ(Read(shared), "root's group's");
    EXPECT_FALSE(std::filesystem::exists(rootsGroup + "/new.txt"));
    if (!row.opened) {
      EXPECT_EQ(error, home + "/data.txt: Permission denied");
      continue;
    }
    file.Write("records\r\n");
    file.Close();
    EXPECT_EQ(Read(row.written), "records\r\n");
    struct stat st;
    ASSERT_EQ(stat(row.written.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user.uid);
    // A file made new is of the user's group the system knows: none.
    if (row.written == home + "/data.txt") {
      EXPECT_EQ(st.st_gid, files::kOverflowGroup);
    }
  }
  std::filesystem::remove_all(dir);
}

// A download file is written only where it is a regular file of its own or
// none: a FIFO, read or not, a folder, or a second link of another file is
// neither opened to wait nor emptied, and its name comes back with why. A
// call that blocks fails the test rather than hanging it.
TEST(OutputFileTest, OnlyAPlainFileOfItsOwnIsWrittenOver) {
  char made[] = "/tmp/halvet-output-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string dir = made;
  const std::string path = dir + "/data.txt", secret = dir + "/secret";
  files::UniqueFd reader(-1);
  struct Row {
    const char* name;
    std::function<void()> layOut;
    const char* error;  // null: opened
  } const rows[] = {
      {"a FIFO nobody reads", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "No such device or address"},
      {"a FIFO that is read",
       [&] {
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         reader = files::UniqueFd(open(path.c_str(), O_RDONLY | O_NONBLOCK));
         ASSERT_GE(reader.get(), 0);
       },
       "No such device or address"},
      {"a folder", [&] { ASSERT_TRUE(std::filesystem::create_directory(path)); }, "Is a directory"},
      {"a second link of a file of root's alone",
       [&] { ASSERT_EQ(link(secret.c_str(), path.c_str()), 0); }, "Too many links"},
      {"a regular file of its own", [&] { std::ofstream(path) << "last month's"; }, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(path);
    reader = files::UniqueFd(-1);
    std::ofstream(secret) << "root's alone";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    row.layOut();
    OutputFile file;
    std::string error;
    auto opened = std::async(std::launch::async, [&] { return file.Open(path, nullptr, &error); });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the opening blocks";
      // A reader lets the blocked opening go.
      const files::UniqueFd unblock(open(path.c_str(), O_RDONLY | O_NONBLOCK));
      opened.wait();
    }
    ASSERT_EQ(opened.get(), row.error == nullptr) << error;
    EXPECT_EQ(Read(secret), "root's alone");
    if (row.error != nullptr) {
      EXPECT_EQ(error, path + ": " + row.error);
      continue;
    }
    file.Write("records\r\n");
    file.Close();
    EXPECT_EQ(Read(path), "records\r\n");
  }
  std::filesystem::remove_all(dir);
}

// The system would stop at the NUL and open the file before it, which
// already holds something of the user's.
TEST(OutputFileTest, NameHoldingANulIsRefused) {
  char made[] = "/tmp/halvet-output-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string dir = made;
  const std::string notes = dir + "/notes.txt";
  const std::string content = "kept\r\n\xb6\xa9\xb5\xa5\0 as it was"s;
  std::ofstream(notes, std::ios::binary) << content;
  struct Case {
    std::string name;   // after the folder
    const char* shown;  // in the message
  } const cases[] = {
      {"/notes.txt\0/x/data.txt"s, "/notes.txt\\0/x/data.txt"},
      {"/notes.txt\0"s, "/notes.txt\\0"},
      {"/notes.txt\0\0"s, "/notes.txt\\0\\0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(dir + c.name, nullptr, &error));
    EXPECT_EQ(error, dir + c.shown + ": Invalid argument");
  }
  EXPECT_EQ(Read(notes), content);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace halvet
