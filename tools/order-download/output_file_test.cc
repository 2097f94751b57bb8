#include "tools/order-download/output_file.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"

namespace halvet {
namespace {

using std::string_literals::operator""s;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
