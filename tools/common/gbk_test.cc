#include "tools/common/gbk.h"

#include "gtest/gtest.h"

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
  // A stray byte and a double-byte character cut at the end.
  EXPECT_EQ(GbkToUtf8("a\xff"
                      "b"),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(GbkToUtf8("a\xb5"), "a\xef\xbf\xbd");
}

}  // namespace
}  // namespace tools
