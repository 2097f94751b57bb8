/*
 * Runs tables of texts through both checks and compares the answers, printing the text on a
 * mismatch.
 */
#include "input_checks.h"

#include "gtest/gtest.h"

namespace halvet {
namespace {

// The last row is a full-width digit, three UTF-8 bytes that all fall outside '0' to '9'.
TEST(InputChecksTest, IsAllDigits) {
  struct Case {
    const char* text;
    bool digits;
  } const cases[] = {
      {"", true},    {"0", true},    {"0123456789", true}, {"12a", false},
      {" 1", false}, {"1.5", false}, {"-1", false},        {"\xef\xbc\x91", false},  // "１"
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
}

// Takes both ends of the year range, months 00 and 13, day 00, days past a month's end and lengths
// of seven and nine.
TEST(InputChecksTest, IsValidDate) {
  struct Case {
    const char* text;
    bool valid;
  } const cases[] = {
      {"20000229", true},   {"20040229", true},  {"19000229", false}, {"20010229", false},
      {"20040431", false},  {"19691231", false}, {"20390101", false}, {"2004010", false},
      {"19700101", true},   {"20381231", true},  {"20041231", true},  {"20040100", false},
      {"20040001", false},  {"20041301", false}, {"20040132", false}, {"2004-1-2", false},
      {"200401021", false}, {"", false},         {"20040630", true},  {"20040631", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace halvet
