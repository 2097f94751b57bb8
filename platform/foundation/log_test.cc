/*
 * Checks the text that Log leaves on stderr: the layout of its one line, and how the message's
 * characters are written in it. Logged captures stderr around a single call, and the tests take
 * the line apart at the "] " that closes its prefix.
 */
#include "platform/foundation/log.h"

#include <unistd.h>

#include <cctype>
#include <string>

#include "gtest/gtest.h"

namespace foundation {
namespace {

// gtest allows one stderr capture at a time, so the two capture calls must stay paired.
std::string Logged(std::u16string_view message) {
  testing::internal::CaptureStderr();
  Log(message);
  return testing::internal::GetCapturedStderr();
}

// True when `text` has the shape of `pattern`, where "9" stands for a digit.
bool Shaped(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast matters: std::isdigit is undefined for negative values, which a plain char above
    // 0x7F can have.
    const bool ok = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                      : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

TEST(LogTest, WritesOneLineWithTimeProcessAndTheMessage) {
  const std::string line = Logged(u"keyboard shown");
  const std::string stamp = "9999-99-99 99:99:99.999 ";
  ASSERT_GT(line.size(), stamp.size());
  EXPECT_TRUE(Shaped(line.substr(0, stamp.size()), stamp)) << line;
  const std::string process = "platform_foundation_tests[" + std::to_string(getpid()) + ":";
  EXPECT_EQ(line.substr(stamp.size(), process.size()), process) << line;
  EXPECT_EQ(line.substr(line.find("] ")), "] keyboard shown\n");
}

TEST(LogTest, TheMessageIsDataNeverAFormat) {
  struct Case {
    std::u16string message;
    std::string written;
  };
  // The explicit length 14 carries the last message past its embedded NUL, where a plain literal
  // would end.
  const Case cases[] = {
      {u"https://bank.test/k?id=%25ab%s%n%x%d", "https://bank.test/k?id=%25ab%s%n%x%d"},
      {u"%@ %lu %%", "%@ %lu %%"},
      {u"", ""},
      {u"\u20AC \u4E2D", "\xE2\x82\xAC \xE4\xB8\xAD"},
      {std::u16string(u"a\xD800z"), "a\xEF\xBF\xBDz"},
      {u"line\nforged 2024-01-01 entry\r\tend", "line\\nforged 2024-01-01 entry\\r\\tend"},
      {std::u16string(u"nul\0bell\a del\x7F", 14), "nul\\x00bell\\x07 del\\x7f"},
  };
  for (const Case& c : cases) {
    const std::string line = Logged(c.message);
    const size_t start = line.find("] ");
    // Without this stop, npos + 2 would wrap round to 1 and the comparison would run on the
    // prefix.
    ASSERT_NE(start, std::string::npos) << line;
    EXPECT_EQ(line.substr(start + 2), c.written + "\n");
  }
}

}  // namespace
}  // namespace foundation
