#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/test_support.h"

// key_codes_c_caller.c
extern "C" int64_t KeyCodeThroughItsText(int32_t code);
extern "C" uint64_t MagicNumberSeenFromC(void);

namespace tastra {
namespace {

using test::N;

TEST(KeyCodesTest, IndexOfAByte) {
  const std::pair<char, int64_t> cases[] = {
      {'1', 0},
      {'0', 9},
      {'a', 10},
      {'q', 26},
      {'z', 35},
      {'A', 36},
      {'Q', 52},
      {'X', 59},
      {'Z', 61},
      {'[', 62},
      {'>', 77},
      {'\xEA', 78},
      {'\xED', 81},
      {'.', 82},
      {'-', 87},
      {'"', 96},
      {'\\', 73},
      {'|', 74},
      // Not in the table: the same 0 as "1".
      {' ', 0},
      {'\0', 0},
      {'\x80', 0},
      {'`', 0},
      {'\xFF', 0},
  };
  for (const auto& [c, index] : cases) {
    EXPECT_EQ(GetIndexUsingChar(c), index) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

TEST(KeyCodesTest, IndexOfAText) {
  const std::pair<std::u16string, int64_t> cases[] = {
      {u"\u20AC", 78},    {u"\u00A3", 79},
      {u"\u00A5", 80},    {u"\u2022", 81},
      {u"q", 26},         {u"Q", 52},
      {u"abc", 10},       {u"", 0},
      {u"\u00E9", 0},                       // first UTF-8 byte 0xC3 is not in the table
      {u"\uA000", 78},    {u"\uD7FF", 81},  // lead bytes 0xEA and 0xED
      {u"\u20ACx", 0},                      // not exactly the euro sign: its lead byte 0xE2
      {u"\U0001F600", 0}, {std::u16string(1, u'\xDC00'), 0},  // an unpaired surrogate has no byte
  };
  for (const auto& [text, index] : cases) EXPECT_EQ(GetIndexUsingString(text), index) << N(text);
}

TEST(KeyCodesTest, CodesRoundTripBothRanges) {
  std::set<char> bytes;
  for (int32_t i = 0; i <= 96; ++i) {
    for (const int32_t code : {i, i + 255}) {
      const std::u16string text = GetStringUsingIndex(code);
      ASSERT_EQ(text.size(), 1u) << code;
      EXPECT_EQ(GetIndexUsingString(text), i) << code;
      EXPECT_EQ(GetIndexUsingChar(GetCharacterUsingIndex(code)), i) << code;
    }
    bytes.insert(GetCharacterUsingIndex(i));
  }
  EXPECT_EQ(bytes.size(), 97u) << "the table's bytes are distinct";
  EXPECT_EQ(bytes.count('\0'), 0u);
  EXPECT_EQ(tagMagicNumber, 255u);
}

TEST(KeyCodesTest, TextOfACode) {
  const std::pair<int32_t, std::u16string> cases[] = {
      {0, u"1"},        {9, u"0"},       {255, u"1"},     {264, u"0"},     {342, u"-"},
      {333, u"\u20AC"}, {78, u"\u20AC"}, {79, u"\u00A3"}, {80, u"\u00A5"}, {81, u"\u2022"},
      {351, u"\""},     {96, u"\""},     {73, u"\\"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(GetStringUsingIndex(code), text) << code;
  EXPECT_EQ(GetCharacterUsingIndex(333), '\xEA');
}

TEST(KeyCodesTest, CodesOutsideTheTableGiveNoCharacter) {
  for (const int32_t code : {-1, -255, 97, 200, 254, 352, 1001, 1006, 1012, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(GetStringUsingIndex(code), u"") << code;
    EXPECT_EQ(GetCharacterUsingIndex(code), '\0') << code;
  }
}

// The C form: zero-terminated texts, a new one per code, released by the
// caller; the same answers as the text forms above.
TEST(KeyCodesTest, CFormGivesTheSameAnswers) {
  for (int32_t i = 0; i <= 96; ++i) {
    for (const int32_t code : {i, i + 255}) {
      char16_t* text = ::GetStringUsingIndex(code);
      ASSERT_NE(text, nullptr) << code;
      EXPECT_EQ(std::u16string(text), GetStringUsingIndex(code)) << code;
      EXPECT_EQ(::GetIndexUsingString(text), i) << code;
      ReleaseStringUsingIndex(text);
      EXPECT_EQ(KeyCodeThroughItsText(code), i) << code;
    }
  }
  for (const int32_t code : {-1, 97, 254, 352, 1006, INT32_MIN}) {
    EXPECT_EQ(::GetStringUsingIndex(code), nullptr) << code;
    EXPECT_EQ(KeyCodeThroughItsText(code), -1) << code;
  }
  ReleaseStringUsingIndex(nullptr);
  EXPECT_EQ(MagicNumberSeenFromC(), 255u);

  const std::pair<const char16_t*, int64_t> cases[] = {
      {u"\u20AC", 78}, {u"\u2022", 81}, {u"Q", 52},         {u"abc", 10},
      {u"", 0},        {nullptr, 0},    {u"\u20AC\0x", 78},  // the text ends at its first NUL
  };
  for (const auto& [text, index] : cases) EXPECT_EQ(::GetIndexUsingString(text), index);
  // The text form counts every unit, a NUL too: not exactly the euro sign.
  EXPECT_EQ(GetIndexUsingString(std::u16string(u"\u20AC\0x", 3)), 0);
}

}  // namespace
}  // namespace tastra
