/*
 * Checks the conversions between UTF-16, GBK and UTF-8 as callers in this namespace reach them.
 * Fixed byte strings pin down the results, including substitutions and cut characters, and a
 * threaded test compares concurrent conversions with results worked out beforehand on one thread.
 */
#include "platform/com/codepage.h"

#include <atomic>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace com {
namespace {

TEST(CodePageTest, ChineseTextRoundTripsThroughGbk) {
  const std::u16string text =
      u"\u4ed8\u6b3e\u8bf7\u6c42\u5df2\u88ab\u94f6\u884c\u63a5\u53d7.";  // 付款请求已被银行接受.
  // Ten characters of two bytes each and an ASCII full stop: 21 bytes for 11 UTF-16 units.
  const std::string gbk =
      "\xb8\xb6\xbf\xee\xc7\xeb\xc7\xf3\xd2\xd1\xb1\xbb\xd2\xf8\xd0\xd0\xbd\xd3\xca\xdc.";
  EXPECT_EQ(ToAnsi(text), gbk);
  EXPECT_EQ(FromAnsi(gbk), text);
}

TEST(CodePageTest, FollowsCodePage936) {
  EXPECT_EQ(ToAnsi(u"\u20ac"), "\x80");  // the euro sign
  EXPECT_EQ(FromAnsi("\x80"), u"\u20ac");
  EXPECT_EQ(ToAnsi(u"abc"), "abc");
  EXPECT_EQ(ToAnsi(u""), "");
}

TEST(CodePageTest, SubstitutesWhatCannotBeConverted) {
  EXPECT_EQ(ToAnsi(u"a\U0001F600b"), "a?b");  // not in GBK
  // The literal is split because a hex escape runs on over every hex digit that follows, and "b"
  // is one.
  EXPECT_EQ(ToAnsi(std::u16string(u"a\xd800"
                                  u"b")),
            "a?b");  // unpaired surrogate
  const std::u16string read = FromAnsi(
      "a\xff"
      "b");  // no GBK character starts with 0xFF
  // Only the neighbours are fixed here, along with the rule that 0xFF must not pass through as
  // U+00FF; which character replaces it is left open.
  EXPECT_EQ(read.front(), u'a');
  EXPECT_EQ(read.back(), u'b');
  EXPECT_EQ(read.find(u'\xff'), std::u16string::npos);
}

TEST(CodePageTest, AsciiNextToDoubleByteCharacters) {
  // 0x40 and 0x7E are trail bytes here: they belong to the character they end.
  EXPECT_EQ(FromAnsi("ab\x81\x40"
                     "c\x81\x7e"),
            u"ab\u4e02c\u4e8a");
  EXPECT_EQ(ToAnsi(u"ab\u4e02c\u4e8a"),
            "ab\x81\x40"
            "c\x81\x7e");
  EXPECT_EQ(FromAnsi("\x81\x40"
                     "abc"),
            u"\u4e02abc");
  EXPECT_EQ(ToAnsi(u"\u4e02abc"),
            "\x81\x40"
            "abc");
  EXPECT_EQ(FromUtf8("ab\xe6\xb5\x8b"), u"ab\u6d4b");
  EXPECT_EQ(ToUtf8(u"ab\u6d4b"), "ab\xe6\xb5\x8b");
}

TEST(CodePageTest, TextCutInsideACharacterLeavesNothingForTheNext) {
  const std::u16string cut = FromAnsi("ab\xb2");  // the first byte of \u6d4b alone
  EXPECT_EQ(cut.substr(0, 2), u"ab");
  EXPECT_NE(cut.back(), u'\u6d4b');
  EXPECT_EQ(FromAnsi("\xca\xd4"), u"\u8bd5");  // not read as a character begun before
}

TEST(CodePageTest, ThreadsConvertAtOnceAsOneThreadDoes) {
  const std::u16string text = u"\u4ed8\u6b3e 260.00 \u20ac \u8bf7\u6c42";
  const std::string gbk = ToAnsi(text);
  const std::string utf8 = ToUtf8(text);
  // The threads compare against these values, so the round trip has to hold on one thread first.
  ASSERT_EQ(FromAnsi(gbk), text);
  // The threads only count mismatches, and the single expectation runs on the test's own thread
  // after the joins.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (ToAnsi(text) != gbk || FromAnsi(gbk) != text || ToUtf8(text) != utf8 ||
            FromUtf8(utf8) != text) {
          ++mismatches;
        }
        // Mixed in between whole texts, so that a lead byte left over in a converter would spoil a
        // later comparison.
        FromAnsi("a\xb2");  // breaks off inside a character
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(CodePageTest, ConvertsUtf8) {
  EXPECT_EQ(ToUtf8(u"\u6d4b\u8bd5"), "\xe6\xb5\x8b\xe8\xaf\x95");
  EXPECT_EQ(FromUtf8("\xe6\xb5\x8b\xe8\xaf\x95"), u"\u6d4b\u8bd5");
  // A character beyond U+FFFF: four UTF-8 bytes become the surrogate pair D83D DE00.
  EXPECT_EQ(FromUtf8("\xf0\x9f\x98\x80"), u"\U0001F600");
}

}  // namespace
}  // namespace com
