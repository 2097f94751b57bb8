#include "tools/order-download/output_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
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
// file of root's alone is not written through.
TEST(OutputFileTest, RootWritingInAUsersFolderOpensOnlyWhatTheUserCould) {
  const sandbox::User user{4242, 4343, {}};
  char made[] = "/tmp/halvet-output-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string dir = made;
  const std::string home = dir + "/home", secret = dir + "/secret";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  struct Row {
    const char* name;
    std::function<bool()> userLaysOut;  // run as the user
    bool opened;
    std::string written;  // where the text lands
  } const rows[] = {
      {"a new file", [] { return true; }, true, home + "/data.txt"},
      {"linked to a file of root's alone",
       [&] { return symlink(secret.c_str(), (home + "/data.txt").c_str()) == 0; }, false, ""},
      {"linked to a file of the user's own",
       [&] {
         std::ofstream(home + "/real.txt") << "old";
         return symlink("real.txt", (home + "/data.txt").c_str()) == 0;
       },
       true, home + "/real.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(home);
    ASSERT_TRUE(std::filesystem::create_directory(home));
    ASSERT_EQ(chown(home.c_str(), user.uid, user.gid), 0);
    std::ofstream(secret) << "root's alone";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(sandbox::RunAsUser(user, row.userLaysOut));
    OutputFile file;
    std::string error;
    ASSERT_EQ(file.Open(home + "/data.txt", &error), row.opened) << error;
    EXPECT_EQ(Read(secret), "root's alone");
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
    EXPECT_EQ(st.st_gid, user.gid);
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
    EXPECT_FALSE(file.Open(dir + c.name, &error));
    EXPECT_EQ(error, dir + c.shown + ": Invalid argument");
  }
  EXPECT_EQ(Read(notes), content);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace halvet
