/*
 * Checks the ready-made number-pad buttons that KeyboardNumberButtons builds and keeps by name. A
 * table gives the key code, title, font and pictures of each button, and one loop looks the button
 * up and compares it with its row. The other tests show that two sets share no button, that
 * building a set again replaces its buttons without adding to them, and that buttons are still
 * made when no picture can be found. Each test creates a Host with a screen width and scale before
 * it builds a set.
 */
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"

#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/image.h"

namespace tastra {
namespace {

using uikit::UIControlStateHighlighted;
using uikit::UIControlStateNormal;
using uikit::UIFont;
using uikit::UIImage;

TEST(KeyboardNumberButtonsTest, EveryButtonStyledWithItsKeyCode) {
  test::Host host(320, 2);
  struct Case {
    std::u16string name;
    // Only delete has no title: it shows an icon instead, so its spoken label is checked on its
    // own below.
    std::optional<std::u16string> title;
    // The digits 1 to 9 carry the digit less one and 0 carries 9, so 7 has tag 6.
    int64_t tag;
    UIFont font;
    // Without a value the button must have no normal picture, as for done_outer, which shows a
    // ground only while pressed.
    std::optional<std::u16string> background;
    std::u16string pressed;
  };
  const UIFont digit = UIFont::boldSystemFontOfSize(30);
  const UIFont bold20 = UIFont::boldSystemFontOfSize(20);
  const std::u16string col1 = u"key_num_column_1", col2 = u"key_num_column_2",
                       col3 = u"key_num_column_3", last1 = u"key_num_column_1_last_row";
  const Case cases[] = {
      {u"0", u"0", 9, digit, u"key_num_column_2_last_row", u"key_num_column_2_last_row_pressed"},
      {u"1", u"1", 0, digit, col1, col1 + u"_pressed"},
      {u"2", u"2", 1, digit, col2, col2 + u"_pressed"},
      {u"3", u"3", 2, digit, col3, col3 + u"_pressed"},
      {u"4", u"4", 3, digit, col1, col1 + u"_pressed"},
      {u"5", u"5", 4, digit, col2, col2 + u"_pressed"},
      {u"6", u"6", 5, digit, col3, col3 + u"_pressed"},
      {u"7", u"7", 6, digit, col1, col1 + u"_pressed"},
      {u"8", u"8", 7, digit, col2, col2 + u"_pressed"},
      {u"9", u"9", 8, digit, col3, col3 + u"_pressed"},
      {u"delete", std::nullopt, 1002, digit, u"key_num_column_3_last_row",
       u"key_num_column_3_last_row_pressed"},
      {u"done_inner", u"\u5B8C \u6210", 1006, bold20, last1, last1 + u"_pressed"},
      {u"done_outer", u"\u5B8C \u6210", 1006, UIFont::systemFontOfSize(17), std::nullopt,
       last1 + u"_pressed"},
      {u".", u".", 82, bold20, last1, last1 + u"_pressed"},
      {u"X", u"X", 59, bold20, last1, last1 + u"_pressed"},
      {u"change", u"\u5207\u6362", 1008, bold20, last1, last1 + u"_pressed"},
      {u"ABC", u"ABC", 1010, bold20, last1, last1 + u"_pressed"},
  };
  auto set = std::make_shared<KeyboardNumberButtons>();
  // The names in the table are distinct, so an equal count plus a successful lookup of each name
  // leaves no room for an unlisted button.
  EXPECT_EQ(set->buttons().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(*foundation::Utf8(c.name));
    const std::shared_ptr<uikit::UIButton> button = objectForKey(set->buttons(), c.name);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), uikit::UIButtonTypeCustom);
    EXPECT_EQ(button->backgroundColor(), uikit::UIColor::clearColor());
    EXPECT_EQ(button->titleForState(UIControlStateNormal), c.title);
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), uikit::UIColor::whiteColor());
    EXPECT_EQ(button->titleColorForState(UIControlStateHighlighted), uikit::UIColor::whiteColor());
    EXPECT_EQ(button->tag(), c.tag);
    EXPECT_EQ(button->titleLabel()->font(), c.font);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal),
              c.background ? UIImage::imageNamed(*c.background) : nullptr);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateHighlighted),
              UIImage::imageNamed(c.pressed));
    // Two null pictures would pass the comparison above, so this makes sure that the pressed
    // picture was really found.
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateHighlighted)) << "the image exists";
    if (c.name == u"delete") {
      EXPECT_EQ(button->imageForState(UIControlStateNormal), UIImage::imageNamed(u"key_icon_del"));
      EXPECT_EQ(button->imageForState(UIControlStateHighlighted),
                UIImage::imageNamed(u"key_icon_del"));
      EXPECT_EQ(button->accessibilityLabel(), u"\u5220\u9664");
    } else {
      EXPECT_EQ(button->imageForState(UIControlStateNormal), nullptr);
      EXPECT_EQ(button->accessibilityLabel(), c.title) << "read from the title";
    }
  }
  // Names match exactly and with case: X is a key of the set, x is not.
  EXPECT_EQ(objectForKey(set->buttons(), u"10"), nullptr);
  EXPECT_EQ(objectForKey(set->buttons(), u"x"), nullptr);
}

TEST(KeyboardNumberButtonsTest, EachSetHasButtonsOfItsOwn) {
  test::Host host(320, 1);
  auto first = std::make_shared<KeyboardNumberButtons>();
  auto second = std::make_shared<KeyboardNumberButtons>();
  EXPECT_NE(objectForKey(first->buttons(), u"5"), objectForKey(second->buttons(), u"5"));
  // Holding the old button keeps it alive, so a new one cannot get the same address and look
  // unreplaced.
  const auto five = objectForKey(first->buttons(), u"5");
  first->creatButtons();
  EXPECT_NE(objectForKey(first->buttons(), u"5"), five) << "replaced by name";
  EXPECT_EQ(first->buttons().size(), 17u);
}

TEST(KeyboardNumberButtonsTest, MissingImagesLeaveTheButtonsWorking) {
  test::Host host(320, 1);
  // The path must change before the set is built, since the buttons take their pictures while they
  // are made.
  foundation::Bundle::mainBundle().setResourcePath("/nonexistent");
  auto set = std::make_shared<KeyboardNumberButtons>();
  const auto one = objectForKey(set->buttons(), u"1");
  EXPECT_EQ(one->backgroundImageForState(UIControlStateNormal), nullptr);
  EXPECT_EQ(one->tag(), 0);
}

}  // namespace
}  // namespace tastra
