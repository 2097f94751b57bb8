#include "tools/common/gbk.h"

#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/codepage.h"

namespace tools {
namespace {

TEST(GbkTest, ChineseTextsRoundTrip) {
  // "登录失败" in GBK.
  const std::string gbk = "\xb5\xc7\xc2\xbc\xca\xa7\xb0\xdc";
  EXPECT_EQ(GbkToUtf8(gbk), "登录失败");
  EXPECT_EQ(Utf8ToGbk("登录失败"), gbk);
  EXPECT_EQ(Utf8ToGbk("ascii 123"), "ascii 123");
  EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(GbkTest, WhatCannotBeConvertedIsMarked) {
  // A character GBK lacks becomes one "?", the rest stays.
  EXPECT_EQ(Utf8ToGbk("a\xf0\x9f\x98\x80"
                      "b"),
            "a?b");
  // A lead byte before a byte that cannot follow it, and a double-byte
  // character cut at the end.
  EXPECT_EQ(GbkToUtf8("a\x81"
                      "0b"),
            "a\xef\xbf\xbd"
            "0b");
  EXPECT_EQ(GbkToUtf8("a\xb5"), "a\xef\xbf\xbd");
}

// Code page 936 reads the user-defined areas and 0xFF as the private use
// area, and back, so such bytes in a text survive a trip through a dialog.
TEST(GbkTest, UserDefinedAreasRoundTrip) {
  EXPECT_EQ(GbkToUtf8("\xaa\xa1"), "\xee\x80\x80");  // U+E000
  EXPECT_EQ(GbkToUtf8("\xa1\x40"), "\xee\x93\x86");  // U+E4C6
  EXPECT_EQ(GbkToUtf8("a\xff"
                      "b"),
            "a\xef\xa3\xb5"
            "b");  // U+F8F5
  for (const std::string gbk :
       {"\xaa\xa1", "\xf8\xfe", "\xa1\x40", "\xa2\xab", "\xfe\x50", "\xff"}) {
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
  }
  EXPECT_EQ(GbkToUtf8("\x80"), "\xe2\x82\xac");  // the euro sign
  EXPECT_EQ(Utf8ToGbk("\xe2\x82\xac"), "\x80");
}

// The tools read and write every code as the component runtime does, so a
// text means the same to the dialogs, the component and the wire.
TEST(GbkTest, ToolsAndComponentAgreeOnEveryCode) {
  std::vector<std::string> codes = {"\x80", "\xff"};
  for (int lead = 0x81; lead <= 0xfe; ++lead) {
    for (int trail = 0x40; trail <= 0xfe; ++trail) {
      if (trail == 0x7f) continue;
      codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  int disagreements = 0;
  for (const std::string& code : codes) {
    const std::u16string text = com::FromAnsi(code);
    const std::string utf8 = GbkToUtf8(code);
    if (utf8 != com::ToUtf8(text) || Utf8ToGbk(utf8) != com::ToAnsi(text)) {
      std::ostringstream hex;
      for (const unsigned char byte : code) hex << std::hex << " " << static_cast<int>(byte);
      ADD_FAILURE() << "code" << hex.str();
      if (++disagreements == 10) break;
    }
  }
}

}  // namespace
}  // namespace tools
