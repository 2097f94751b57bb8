#include "tools/common/gbk_text.h"

#include "gtest/gtest.h"
#include "tools/common/sample_notification.h"

namespace tools {
namespace {

// A text shown in a field and read back must keep every byte, or a checked
// signature no longer matches.
TEST(GbkTextTest, SampleNotificationRoundTripsThroughTheDisplay) {
  const std::string sample = kSampleNotification;
  const QString shown = FromGbk(sample);
  EXPECT_TRUE(shown.contains(QString::fromUtf8("&Msg=付款请求已被银行接受.&Signature=")));
  EXPECT_EQ(ToGbk(shown), sample);
}

TEST(GbkTextTest, WhatCannotBeConvertedIsMarked) {
  EXPECT_EQ(FromGbk("a\xb5"), QString::fromUtf8("a\xef\xbf\xbd"));
  EXPECT_EQ(ToGbk(QString::fromUtf8("a\xf0\x9f\x98\x80"
                                    "b")),
            "a?b");
}

// The dialogs read bytes as the component runtime does: code page 936, with
// the user-defined areas in the private use area.
TEST(GbkTextTest, ReadsCodePage936) {
  const std::string gbk = "\x80\xaa\xa1\xff\xb2\xe2";
  const QString shown = FromGbk(gbk);
  EXPECT_EQ(shown, QString::fromUtf8("\xe2\x82\xac\xee\x80\x80\xef\xa3\xb5\xe6\xb5\x8b"));
  EXPECT_EQ(ToGbk(shown), gbk);
  EXPECT_EQ(FromGbk(""), QString());
  EXPECT_EQ(ToGbk(QString()), "");
}

}  // namespace
}  // namespace tools
