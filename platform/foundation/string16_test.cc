/*
 * Checks the string16 functions, largely through tables of input and expected result, with the
 * edges beside the plain cases: empty text, unpaired surrogates, malformed UTF-8, numbers out of
 * range and letters whose case mapping changes the length. Failed comparisons print the input
 * through Utf8, so the table texts must be well-formed UTF-16.
 */
#include "platform/foundation/string16.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace foundation {
namespace {

TEST(Utf8Test, RoundTripsAndRejectsMalformedInput) {
  const std::vector<std::string> texts = {"",
                                          "abc",
                                          "\xE2\x82\xAC",
                                          "\xC2\xA3\xC2\xA5",
                                          "\xE4\xB8\xAD\xE6\x96\x87",
                                          "\xF0\x9F\x98\x80"};
  for (const std::string& t : texts) {
    const std::optional<std::u16string> s = StringWithUtf8(t);
    ASSERT_TRUE(s) << t;
    EXPECT_EQ(Utf8(*s), t);
  }
  EXPECT_EQ(StringWithUtf8("\xF0\x9F\x98\x80")->size(), 2u) << "one unit per UTF-16 unit";
  // 0xE4 opens a sequence of three bytes that never comes; 0xC0 0xAF is an overlong form of "/",
  // which UTF-8 forbids.
  EXPECT_FALSE(StringWithUtf8("\xE4"));
  EXPECT_FALSE(StringWithUtf8("\xC0\xAF"));
  // A surrogate without its partner has no UTF-8 form, whether it is a leading or a trailing one.
  EXPECT_FALSE(Utf8(std::u16string(1, u'\xD800')));
  EXPECT_FALSE(Utf8(u"a\xDC00"));
}

// Two texts and the sign expected from Compare, CaseInsensitiveCompare and NumericCompare, in that
// order.
struct CompareCase {
  std::u16string a;
  std::u16string b;
  int literal;
  int caseInsensitive;
  int numeric;
};

TEST(CompareTest, ThreeComparisons) {
  // Several rows are there because the comparisons disagree: "2.10" is below "2.9" as text but
  // above it by number, and "v007" equals "v7" by number alone.
  const CompareCase cases[] = {
      {u"abc", u"abc", 0, 0, 0},
      {u"abc", u"ABC", 1, 0, 1},
      {u"Number", u"number", -1, 0, -1},
      {u"stra\u00DFe", u"STRASSE", 1, 0, 1},
      {u"abc", u"abd", -1, -1, -1},
      {u"ab", u"abc", -1, -1, -1},
      {u"2.10", u"2.9", -1, -1, 1},
      {u"1.9", u"1.10", 1, 1, -1},
      {u"v007", u"v7", -1, -1, 0},
      {u"10", u"9a", -1, -1, 1},
      {u"a2b", u"a10b", 1, 1, -1},
      {u"", u"a", -1, -1, -1},
      {u"", u"", 0, 0, 0},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(Compare(c.a, c.b), c.literal) << *Utf8(c.a) << " " << *Utf8(c.b);
    EXPECT_EQ(CaseInsensitiveCompare(c.a, c.b), c.caseInsensitive)
        << *Utf8(c.a) << " " << *Utf8(c.b);
    EXPECT_EQ(NumericCompare(c.a, c.b), c.numeric) << *Utf8(c.a) << " " << *Utf8(c.b);
  }
}

TEST(CompareTest, EmptyViews) {
  // A default-constructed view has a null data pointer, unlike u"", so this reaches the guard in
  // front of ICU.
  EXPECT_EQ(CaseInsensitiveCompare(std::u16string_view(), u"x"), -1);
  EXPECT_EQ(CaseInsensitiveCompare(u"x", std::u16string_view()), 1);
  EXPECT_EQ(CaseInsensitiveCompare(std::u16string_view(), std::u16string_view()), 0);
}

TEST(FindTest, CaseInsensitiveAndLiteral) {
  EXPECT_EQ(CaseInsensitiveFind(u"x?A=1&Name=2", u"&name="), 5u);
  EXPECT_EQ(CaseInsensitiveFind(u"x?A=1&Name=2", u"?a="), 1u);
  // The emoji takes two units, which puts "K" at 2.
  EXPECT_EQ(CaseInsensitiveFind(u"\U0001F600K", u"k"), 2u) << "positions in UTF-16 units";
  EXPECT_EQ(CaseInsensitiveFind(u"abc", u"abcd"), std::u16string::npos);
  EXPECT_EQ(CaseInsensitiveFind(u"abc", u""), std::u16string::npos);
  EXPECT_EQ(Find(u"abc", u"bc"), 1u);
  EXPECT_EQ(Find(u"abc", u"B"), std::u16string::npos);
  EXPECT_EQ(Find(u"abc", u""), std::u16string::npos);
}

TEST(IntValueTest, ReadsTheLeadingNumber) {
  // The rows of eleven nines lie beyond int32_t on either side and must be clamped, not wrapped.
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"6", 6},
      {u"  42px", 42},
      {u"-17", -17},
      {u"+8", 8},
      {u"", 0},
      {u"abc", 0},
      {u"- 5", 0},
      {u"2147483647", INT32_MAX},
      {u"99999999999", INT32_MAX},
      {u"-99999999999", INT32_MIN},
      {u"\t\n300", 300},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(IntValue(text), value) << *Utf8(text);
}

TEST(FloatValueTest, ReadsTheLeadingDecimalNumber) {
  // "1e60" and "1e-60" both fit a double, so these rows test the narrowing to float, to infinity
  // and to zero. "2e" tests that an exponent without digits is dropped.
  const std::pair<std::u16string, float> cases[] = {
      {u"7.0", 7.0f},       {u"6.1.3", 6.1f},       {u"10.3.1", 10.3f}, {u" 8", 8.0f},
      {u"-2.5x", -2.5f},    {u"+.5", 0.5f},         {u"", 0.0f},        {u".", 0.0f},
      {u"beta 7", 0.0f},    {u"1e3", 1000.0f},      {u"2e", 2.0f},      {u"1e-60", 0.0f},
      {u"1e60", HUGE_VALF}, {u"-1e60", -HUGE_VALF},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(FloatValue(text), value) << *Utf8(text);
}

TEST(LowercaseTest, EveryLetterWithoutLocale) {
  EXPECT_EQ(LowercaseString(u"QwERTY"), u"qwerty");
  EXPECT_EQ(LowercaseString(u"ABC\u20AC\u5B8C"), u"abc\u20AC\u5B8C");
  // U+0130 becomes "i" and a combining dot, so the result is longer than the input; Turkish rules
  // would turn the plain "I" into a dotless i.
  EXPECT_EQ(LowercaseString(u"I\u0130"), u"ii\u0307") << "full mapping, not Turkish";
  EXPECT_EQ(LowercaseString(u""), u"");
}

TEST(UppercaseTest, EveryLetterWithoutLocale) {
  EXPECT_EQ(UppercaseString(u"qwERty"), u"QWERTY");
  EXPECT_EQ(UppercaseString(u"abc\u20AC\u5B8C"), u"ABC\u20AC\u5B8C");
  // Two units become three, which sends MapCase through its second pass.
  EXPECT_EQ(UppercaseString(u"i\u00DF"), u"ISS") << "full mapping, not Turkish";
  EXPECT_EQ(UppercaseString(u""), u"");
}

TEST(PercentEscapesTest, EscapesEverythingButTheLegalCharacters) {
  EXPECT_EQ(AddingPercentEscapes(u"a b&c=d", u""), u"a%20b&c=d");
  EXPECT_EQ(AddingPercentEscapes(u"a/b?c", u""), u"a/b?c");
  // The second argument takes "/" and "?" out of the legal characters; the line above shows them
  // left alone.
  EXPECT_EQ(AddingPercentEscapes(u"a/b?c", u"/?"), u"a%2Fb%3Fc");
  EXPECT_EQ(AddingPercentEscapes(u"\u20AC", u""), u"%E2%82%AC");
  EXPECT_EQ(AddingPercentEscapes(u"\"<>\\^`{|}", u""), u"%22%3C%3E%5C%5E%60%7B%7C%7D");
  EXPECT_FALSE(AddingPercentEscapes(std::u16string(1, u'\xD800'), u""));
}

TEST(PercentEscapesTest, ReplacesWellFormedEscapesOnly) {
  // Lower-case hex digits are accepted and "+" stays a plus. The last two refusals consist of
  // proper escapes whose bytes are not valid UTF-8.
  const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
      {u"a%20b", u"a b"},      {u"%E2%82%ac", u"\u20AC"}, {u"a+b", u"a+b"},
      {u"100%", std::nullopt}, {u"%4", std::nullopt},     {u"%zz", std::nullopt},
      {u"%E4", std::nullopt},  {u"%C0%AF", std::nullopt}, {u"", u""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ReplacingPercentEscapes(text), expected) << *Utf8(text);
  }
}

TEST(TrimTest, TrimsHorizontalWhiteSpace) {
  // U+3000 is the ideographic space, so trimming goes beyond ASCII; the blank between the letters
  // stays.
  EXPECT_EQ(TrimmingWhitespace(u" \t a b \u3000"), u"a b");
  EXPECT_EQ(TrimmingWhitespace(u"   "), u"");
  EXPECT_EQ(TrimmingWhitespace(u"x"), u"x");
}

}  // namespace
}  // namespace foundation
