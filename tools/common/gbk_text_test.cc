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
  EXPECT_EQ(FromGbk("a\xff"), QString::fromUtf8("a\xef\xbf\xbd"));
  EXPECT_EQ(ToGbk(QString::fromUtf8("a\xf0\x9f\x98\x80"
                                    "b")),
            "a?b");
}

}  // namespace
}  // namespace tools
