#include "platform/codepage/codepage.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace codepage {
namespace {

struct AnsiCase {
  const char* what;
  std::string gbk;
  std::u16string text;
  std::string utf8;
};

// GBK bytes and the text they read as, in UTF-16 and UTF-8.
const AnsiCase kReadCases[] = {
    {"empty", "", u"", ""},
    {"ASCII", "Order 260.00", u"Order 260.00", "Order 260.00"},
    {"Chinese", "\xb5\xc7\xc2\xbc\xca\xa7\xb0\xdc", u"\u767b\u5f55\u5931\u8d25",
     "\xe7\x99\xbb\xe5\xbd\x95\xe5\xa4\xb1\xe8\xb4\xa5"},
    // 0x40 and 0x7E after a lead byte are trail bytes of the character, not
    // "@" and "~".
    {"ASCII range trail bytes",
     "ab\x81\x40"
     "c\x81\x7e",
     u"ab\u4e02c\u4e8a",
     "ab\xe4\xb8\x82"
     "c\xe4\xba\x8a"},
    {"double-byte first",
     "\x81\x40"
     "abc",
     u"\u4e02abc",
     "\xe4\xb8\x82"
     "abc"},
    {"euro sign", "\x80", u"\u20ac", "\xe2\x82\xac"},
    // The user-defined areas and 0xFF read as the private use area.
    {"user-defined AAA1", "\xaa\xa1", u"\ue000", "\xee\x80\x80"},
    {"user-defined FEFE", "\xfe\xfe", u"\ue4c5", "\xee\x93\x85"},
    {"user-defined A140", "\xa1\x40", u"\ue4c6", "\xee\x93\x86"},
    {"0xFF",
     "a\xff"
     "b",
     u"a\uf8f5b",
     "a\xef\xa3\xb5"
     "b"},
};

TEST(CodePageTest, ReadsAndWritesGbk) {
  for (const AnsiCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromAnsi(c.gbk), c.text);
    EXPECT_EQ(ToAnsi(c.text), c.gbk);
    EXPECT_EQ(AnsiToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.gbk);
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
  }
}

// Bytes that are no GBK read as U+FFFD; what follows them reads as itself.
const AnsiCase kUndecodable[] = {
    {"cut at the end", "ab\xb2", u"ab\ufffd", "ab\xef\xbf\xbd"},
    {"lead byte alone", "\xb2", u"\ufffd", "\xef\xbf\xbd"},
    {"lead before ASCII", "\x81\x30z", u"\ufffd\x30z", "\xef\xbf\xbd\x30z"},
    {"lead before 0x7F", "\x81\x7fz", u"\ufffd\x7fz", "\xef\xbf\xbd\x7fz"},
};

TEST(CodePageTest, WhatIsNoGbkReadsAsReplacementCharacter) {
  for (const AnsiCase& c : kUndecodable) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromAnsi(c.gbk), c.text);
    EXPECT_EQ(AnsiToUtf8(c.gbk), c.utf8);
  }
  // A cut character leaves nothing behind for the next text.
  EXPECT_EQ(FromAnsi("\xca\xd4"), u"\u8bd5");
  EXPECT_EQ(AnsiToUtf8("\xca\xd4"), "\xe8\xaf\x95");
}

TEST(CodePageTest, WhatGbkCannotHoldBecomesQuestionMark) {
  EXPECT_EQ(ToAnsi(u"a\U0001F600b"), "a?b");
  EXPECT_EQ(ToAnsi(u"a\ufffdb"), "a?b");
  EXPECT_EQ(ToAnsi(std::u16string(u"a\xd800"
                                  u"b")),
            "a?b");  // unpaired surrogate
  EXPECT_EQ(ToUtf8(std::u16string(u"a\xdc00"
                                  u"b")),
            "a?b");
  EXPECT_EQ(Utf8ToAnsi("a\xf0\x9f\x98\x80"
                       "b"),
            "a?b");
  // UTF-8 holds it, as a surrogate pair in UTF-16.
  EXPECT_EQ(FromUtf8("\xf0\x9f\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
  // Ill-formed UTF-8: one "?" for each broken sequence, the rest kept.
  EXPECT_EQ(Utf8ToAnsi("a\xff\xe6\xb5z"), "a??z");
  EXPECT_EQ(FromUtf8("a\xff\xe6\xb5z"), u"a\ufffd\ufffdz");
  EXPECT_EQ(Utf8ToAnsi("\xe6\xb5"), "?");
}

TEST(CodePageTest, LongTextsConvertWhole) {
  std::string gbk(5000, 'a');
  std::u16string text(5000, u'a');
  for (int i = 0; i < 20000; ++i) {
    gbk += "\xb2\xe2";
    text += u'\u6d4b';
  }
  EXPECT_EQ(FromAnsi(gbk), text);
  EXPECT_EQ(ToAnsi(text), gbk);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(gbk)), gbk);
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(CodePageTest, ThreadsConvertAtOnceAsOneThreadDoes) {
  const std::u16string text = u"\u4ed8\u6b3e 260.00 \u20ac \ue000 \u8bf7\u6c42";
  const std::string gbk = ToAnsi(text);
  const std::string utf8 = ToUtf8(text);
  ASSERT_EQ(FromAnsi(gbk), text);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (ToAnsi(text) != gbk || FromAnsi(gbk) != text || ToUtf8(text) != utf8 ||
            FromUtf8(utf8) != text || AnsiToUtf8(gbk) != utf8 || Utf8ToAnsi(utf8) != gbk) {
          ++mismatches;
        }
        // Texts that break off inside a character, in between.
        FromAnsi("a\xb2");
        AnsiToUtf8("a\xb2");
        Utf8ToAnsi("a\xe6");
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace codepage
