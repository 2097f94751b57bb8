#include "SKeyboard/SecreteKeyboard/sk_pressed_view.h"

#include <climits>
#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

namespace tastra {
namespace {

using uikit::CGRectMake;

TEST(SKPressedViewTest, PreviewOfEachStyle) {
  test::Host host(320, 2);
  struct Case {
    int32_t style;
    std::optional<std::u16string> image;
  };
  const Case cases[] = {
      {0, u"key_pressed_leftside"},   {1, u"key_pressed_middle"}, {2, u"key_pressed_rightside"},
      {3, u"key_pressed_fat_middle"}, {4, std::nullopt},          {-1, std::nullopt},
      {INT32_MIN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const auto preview = SKPressedView::pressedView(u"a", c.style);
    EXPECT_EQ(preview->superview(), nullptr);
    EXPECT_EQ(preview->backgroundColor(), uikit::UIColor::clearColor());
    const auto& subviews = preview->subviews();
    const auto* label = dynamic_cast<uikit::UILabel*>(subviews.back().get());
    ASSERT_TRUE(label) << "the caption in front";
    EXPECT_EQ(label->text(), u"a");
    EXPECT_EQ(label->font(), uikit::UIFont::systemFontOfSize(24));
    EXPECT_EQ(label->textColor(), uikit::UIColor::blackColor());
    EXPECT_EQ(label->backgroundColor(), uikit::UIColor::clearColor());
    EXPECT_EQ(label->textAlignment(), uikit::NSTextAlignment::kCenter);
    if (c.image) {
      EXPECT_EQ(preview->frame(), CGRectMake(0, 0, 128, 143));
      ASSERT_EQ(subviews.size(), 2u);
      const auto* imageView = dynamic_cast<uikit::UIImageView*>(subviews.front().get());
      ASSERT_TRUE(imageView) << "the image at the back";
      EXPECT_EQ(imageView->frame(), CGRectMake(0, 0, 128, 143));
      EXPECT_EQ(imageView->image(), uikit::UIImage::imageNamed(*c.image));
      EXPECT_TRUE(imageView->image());
      EXPECT_EQ(label->frame(), CGRectMake(51, 52, 26, 26));
    } else {
      EXPECT_EQ(preview->frame(), CGRectMake(0, 0, 0, 0));
      EXPECT_EQ(subviews.size(), 1u) << "no image view";
      EXPECT_EQ(label->frame(), CGRectMake(-13, 52, 26, 26));
    }
  }
}

TEST(SKPressedViewTest, MissingImageLeavesTheBubbleWithoutBackground) {
  test::Host host(320, 2);
  foundation::Bundle::mainBundle().setResourcePath("/nonexistent");
  const auto preview = SKPressedView::pressedView(u"Q", 2);
  EXPECT_EQ(preview->frame(), CGRectMake(0, 0, 128, 143));
  ASSERT_EQ(preview->subviews().size(), 2u);
  EXPECT_EQ(dynamic_cast<uikit::UIImageView*>(preview->subviews().front().get())->image(), nullptr);
}

}  // namespace
}  // namespace tastra
