/*
 * Checks how skipping and stop characters work together in Scanner, and that a failed scan leaves
 * the output string alone.
 */
#include "platform/foundation/scanner.h"

#include <string>

#include "gtest/gtest.h"

namespace foundation {
namespace {

TEST(ScannerTest, SkipsBeforeEachScan) {
  Scanner scanner(u"&&a=1&&b?c&");
  scanner.setCharactersToBeSkipped(u"&?");
  std::u16string part = u"untouched";
  ASSERT_TRUE(scanner.scanUpToCharactersFromSet(u"&", &part));
  EXPECT_EQ(part, u"a=1");
  // The first scan stopped at index 5; this one skips the two "&" there and takes indexes 7 to 9.
  ASSERT_TRUE(scanner.scanUpToCharactersFromSet(u"&", &part));
  EXPECT_EQ(part, u"b?c") << "a character to skip inside a scan is kept";
  part = u"untouched";
  EXPECT_FALSE(scanner.scanUpToCharactersFromSet(u"&", &part))
      << "only characters to skip are left";
  EXPECT_EQ(part, u"untouched");
}

TEST(ScannerTest, NothingToTakeAtAStopCharacter) {
  Scanner scanner(u"?x");
  std::u16string part;
  // Nothing is skipped yet, so the scan stands on its stop character and takes nothing.
  EXPECT_FALSE(scanner.scanUpToCharactersFromSet(u"?", &part));
  scanner.setCharactersToBeSkipped(u"?");
  ASSERT_TRUE(scanner.scanUpToCharactersFromSet(u"?", &part));
  EXPECT_EQ(part, u"x");
}

}  // namespace
}  // namespace foundation
