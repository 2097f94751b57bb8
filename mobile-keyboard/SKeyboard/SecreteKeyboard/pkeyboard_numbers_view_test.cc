/*
 * Checks PKeyboardNumbersView through a draw pass and simulated touches. Each test builds a Pad,
 * which puts the view in a host window, connects a recording container and draws once. The test
 * then finds keys by title or tag and compares frames, images and captions, or taps keys and reads
 * the codes the container recorded. The keys are created by drawing, so a lookup has to come after
 * a draw.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace {

using uikit::CGRectMake;
using uikit::UIButton;

// A pad over the whole keyboard at the bottom of the screen, as the
// container places it.
struct Pad {
  Pad(double width, int32_t keyboardType) : host(width, 2) {
    // The height is the strip plus four rows: 45 + 4 * 56.5 = 271 at width 414, and 36 + 4 * 54 =
    // 252 at the other widths used here.
    const double height = width == 414 ? 271 : 252;
    pad = std::make_shared<PKeyboardNumbersView>(
        CGRectMake(0, uikit::UIScreen::mainScreen().bounds().size.height - height, width, height));
    pad->setParentContainerView(container);
    // drawRect chooses the bottom-left key from this value, so it is set before displayIfNeeded.
    pad->setKeyboardType(keyboardType);
    host.window->addSubview(pad);
    host.window->displayIfNeeded();
  }
  UIButton* Titled(const std::u16string& title) const { return test::ButtonTitled(*pad, title); }

  test::Host host;
  std::shared_ptr<test::RecordingContainer> container =
      std::make_shared<test::RecordingContainer>();
  std::shared_ptr<PKeyboardNumbersView> pad;
};

std::u16string DigitText(int digit) {
  // Works for a single digit only: 7 gives the character "7", while 10 would give the character
  // that follows "9".
  return std::u16string(1, static_cast<char16_t>(u'0' + digit));
}

// The caption labels a draw pass added to the key.
std::vector<const uikit::UILabel*> Captions(const UIButton& key) {
  std::vector<const uikit::UILabel*> captions;
  for (const auto& subview : key.subviews()) {
    const auto* label = dynamic_cast<const uikit::UILabel*>(subview.get());
    // The key's own title label is a UILabel too, so it is left out by comparing pointers.
    if (label && label != key.titleLabel()) captions.push_back(label);
  }
  return captions;
}

TEST(PKeyboardNumbersViewTest, BottomLeftKeyByKeyboardType) {
  struct Case {
    int32_t type;
    std::optional<std::u16string> title;
    int64_t code;
  };
  // Types 0, 7 and -3 take the default branch of BottomLeftKey, which adds no button, so the count
  // drops from 13 to 12.
  const Case cases[] = {
      {3, u".", 82},        {4, u"X", 59},        {5, u"\u5207\u6362", 1008}, {6, u"ABC", 1010},
      {0, std::nullopt, 0}, {7, std::nullopt, 0}, {-3, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Pad p(320, c.type);
    EXPECT_EQ(p.pad->keyboardType(), c.type);
    std::vector<UIButton*> buttons = test::Buttons(*p.pad);
    EXPECT_EQ(buttons.size(), c.title ? 13u : 12u) << "ten digits, delete, done and the key";
    // Without the extra key, index 2 would hold the 0 key, so the checks below apply only where a
    // title is expected.
    if (!c.title) continue;
    UIButton* key = buttons[2];  // after delete and done
    EXPECT_EQ(key->titleForState(uikit::UIControlStateNormal), c.title);
    EXPECT_EQ(key->frame(), CGRectMake(0, 198, 105, 54));
    EXPECT_EQ(key->backgroundImageForState(uikit::UIControlStateNormal),
              uikit::UIImage::imageNamed(u"key_num_column_1_last_row"));
    uikit::Finger(p.host.window).tap(test::CentreInWindow(*key));
    EXPECT_EQ(p.container->codes, (std::vector<int64_t>{c.code}));
  }
}

TEST(PKeyboardNumbersViewTest, LayoutOnA320PointScreen) {
  // At 320 points the scale is 1, so the frames show the plain sizes: columns of 105, 111 and 105,
  // a strip of 36 and rows of 54.
  Pad p(320, 3);
  EXPECT_EQ(p.pad->backgroundColor(), uikit::UIColor::clearColor());
  EXPECT_EQ(p.Titled(u".")->frame(), CGRectMake(0, 198, 105, 54));
  EXPECT_EQ(p.Titled(u"0")->frame(), CGRectMake(105, 198, 111, 54));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1002)->frame(), CGRectMake(216, 198, 105, 54));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(256, 0, 64, 36));
  const uikit::CGRect cells[] = {
      CGRectMake(0, 36, 105, 54),  CGRectMake(105, 36, 111, 54),  CGRectMake(216, 36, 105, 54),
      CGRectMake(0, 90, 105, 54),  CGRectMake(105, 90, 111, 54),  CGRectMake(216, 90, 105, 54),
      CGRectMake(0, 144, 105, 54), CGRectMake(105, 144, 111, 54), CGRectMake(216, 144, 105, 54),
  };
  for (int digit = 1; digit <= 9; ++digit) {
    SCOPED_TRACE(digit);
    UIButton* key = p.Titled(DigitText(digit));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->frame(), cells[digit - 1]);
    // The tag is also the code the key sends: "1" has 0, "9" has 8, and "0" takes the remaining 9.
    EXPECT_EQ(key->tag(), digit - 1);
    // The title band is 30 high and centred in the row: (54 - 30) / 2 = 12.
    EXPECT_EQ(key->titleLabel()->frame(), CGRectMake(0, 12, cells[digit - 1].size.width, 30));
    // The image depends on the column alone: digit 6 gives (6 - 1) % 3 + 1 = 3.
    const std::u16string column = u"key_num_column_" + DigitText((digit - 1) % 3 + 1);
    EXPECT_EQ(key->backgroundImageForState(uikit::UIControlStateNormal),
              uikit::UIImage::imageNamed(column));
  }
  // The subviews in the order they were added.
  const std::vector<UIButton*> buttons = test::Buttons(*p.pad);
  std::vector<int64_t> tags;
  for (UIButton* b : buttons) tags.push_back(b->tag());
  // The order follows the addSubview calls in drawRect: delete, done, the "." key with 82, "0"
  // with 9, then "1" to "9" with 0 to 8.
  EXPECT_EQ(tags, (std::vector<int64_t>{1002, 1006, 82, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PKeyboardNumbersViewTest, LayoutOnTheIphone6PlusClass) {
  Pad p(414, 5);
  // Only widths grow by this factor, 1.29375. Heights have their own values: the strip is 45 and a
  // row 56.5, where scaling 36 and 54 would give 46.575 and 69.8625.
  const double r = 414.0 / 320;
  const double rows[] = {45, 101.5, 158, 214.5};
  for (int digit = 1; digit <= 9; ++digit) {
    // Integer division turns the digit into a row index: 4, 5 and 6 give 1, so their y is 45 +
    // 56.5 = 101.5.
    EXPECT_EQ(p.Titled(DigitText(digit))->frame().origin.y, rows[(digit - 1) / 3]) << digit;
    EXPECT_EQ(p.Titled(DigitText(digit))->frame().size.height, 56.5);
  }
  const uikit::CGRect zero = p.Titled(u"0")->frame();
  EXPECT_TRUE(test::RectNear(zero, CGRectMake(105 * r, 214.5, 111 * r, 56.5)));
  EXPECT_EQ(zero.origin.y + zero.size.height, 271) << "the bottom row ends at the keyboard's end";
  EXPECT_TRUE(
      test::RectNear(p.Titled(u"\u5207\u6362")->frame(), CGRectMake(0, 214.5, 105 * r, 56.5)));
  EXPECT_TRUE(test::RectNear(test::ButtonTagged(*p.pad, 1002)->frame(),
                             CGRectMake(216 * r, 214.5, 105 * r, 56.5)));
  const uikit::CGRect done = test::ButtonTagged(*p.pad, 1006)->frame();
  // The done key spans 256 to 320 before scaling: 256 * 1.29375 = 331.2 and 64 * 1.29375 = 82.8.
  EXPECT_DOUBLE_EQ(done.origin.x, 331.2);
  EXPECT_DOUBLE_EQ(done.size.width, 82.8);
  EXPECT_DOUBLE_EQ(done.origin.x + done.size.width, 414) << "ends at the screen's right edge";
  EXPECT_EQ(done.size.height, 45);
  EXPECT_TRUE(
      test::RectNear(p.Titled(u"5")->titleLabel()->frame(), CGRectMake(0, 13.25, 111 * r, 30)));
  // The title band ends at 13.25 + 30 = 43.25, so the caption overlaps it by two points and ends
  // at 54.5, two points above the key's bottom.
  EXPECT_TRUE(
      test::RectNear(Captions(*p.Titled(u"5"))[0]->frame(), CGRectMake(0, 41.25, 111 * r, 13.25)));
}

TEST(PKeyboardNumbersViewTest, CaptionsUnderTwoToNineOnly) {
  Pad p(375, 4);
  const std::u16string letters[] = {u"ABC", u"DEF",  u"GHI", u"JKL",
                                    u"MNO", u"PQRS", u"TUV", u"WXYZ"};
  for (int digit = 2; digit <= 9; ++digit) {
    const std::vector<const uikit::UILabel*> captions = Captions(*p.Titled(DigitText(digit)));
    ASSERT_EQ(captions.size(), 1u) << digit;
    // The array starts at digit 2, so digit 9 reads index 7.
    EXPECT_EQ(captions[0]->text(), letters[digit - 2]);
    EXPECT_EQ(captions[0]->font(), uikit::UIFont::boldSystemFontOfSize(12));
  }
  EXPECT_TRUE(Captions(*p.Titled(u"1")).empty()) << "1 has no caption label at all";
  UIButton* zero = p.Titled(u"0");
  EXPECT_TRUE(Captions(*zero).empty());
  // A title label as large as the key shows that SetTitleBand was not applied to it.
  EXPECT_EQ(zero->titleLabel()->frame(), zero->bounds()) << "no title band on 0";
  EXPECT_EQ(p.pad->numberToCharacters().at(9), u"WXYZ") << "keyed by digit, never changed";
}

TEST(PKeyboardNumbersViewTest, DoneKeyIsTransparentUntilPressed) {
  Pad p(375, 3);
  UIButton* done = test::ButtonTagged(*p.pad, 1006);
  // At 375 points the scale is 1.171875, which gives x = 300 and width 75, while the strip height
  // stays 36.
  EXPECT_EQ(done->frame(), CGRectMake(300, 0, 75, 36));
  EXPECT_EQ(done->titleForState(uikit::UIControlStateNormal), u"\u5B8C \u6210");
  EXPECT_EQ(done->titleLabel()->font(), uikit::UIFont::systemFontOfSize(17));
  EXPECT_EQ(done->currentBackgroundImage(), nullptr);
  uikit::Finger finger(p.host.window);
  // The finger stays down while the pressed image is read; up() then completes the tap that
  // delivers the code.
  finger.down(test::CentreInWindow(*done));
  EXPECT_EQ(done->currentBackgroundImage(),
            uikit::UIImage::imageNamed(u"key_num_column_1_last_row_pressed"));
  finger.up();
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{1006}));
}

TEST(PKeyboardNumbersViewTest, TappingEveryKeyDeliversItsCode) {
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    Pad p(width, 4);
    uikit::Finger finger(p.host.window);
    std::vector<int64_t> expected;
    for (int digit = 0; digit <= 9; ++digit) {
      finger.tap(test::CentreInWindow(*p.Titled(DigitText(digit))));
      expected.push_back(digit == 0 ? 9 : digit - 1);
    }
    // These keys are found by tag: 59 is the "X" key of type 4, 1002 is delete and 1006 is done.
    for (const int64_t tag : {59, 1002, 1006}) {
      finger.tap(test::CentreInWindow(*test::ButtonTagged(*p.pad, tag)));
      expected.push_back(tag);
    }
    // Comparing the whole list checks the order as well, and that no tap delivered a code twice or
    // not at all.
    EXPECT_EQ(p.container->codes, expected);
    // The caption under a digit takes no touch of its own.
    finger.tap(test::CentreInWindow(*Captions(*p.Titled(u"8"))[0]));
    // The touch has to reach the key beneath the caption, whose code is 8 - 1 = 7.
    EXPECT_EQ(p.container->codes.back(), 7);
  }
}

TEST(PKeyboardNumbersViewTest, EveryDrawPassRebuildsTheKeys) {
  Pad p(320, 6);
  UIButton* before = p.Titled(u"5");
  p.pad->setNeedsDisplay();
  p.host.window->displayIfNeeded();
  EXPECT_NE(p.Titled(u"5"), before);
  // The subclass's drawRect only adds keys, so if the first set stayed in place the count would be
  // 26.
  EXPECT_EQ(test::Buttons(*p.pad).size(), 13u);
  // Tapping after the second pass shows that the new keys are connected to the container as the
  // first ones were.
  uikit::Finger(p.host.window).tap(test::CentreInWindow(*p.Titled(u"ABC")));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{1010}));
}

TEST(PKeyboardNumbersViewTest, CancelledTouchDeliversNothingAndLeavesNoHighlight) {
  Pad p(320, 3);
  uikit::Finger finger(p.host.window);
  finger.down(test::CentreInWindow(*p.Titled(u".")));
  finger.cancel();
  EXPECT_FALSE(p.Titled(u".")->isHighlighted());
  EXPECT_TRUE(p.container->codes.empty());
  // A normal tap on the same key shows that the cancel left touch handling usable; the single 82
  // shows that the cancelled touch added nothing later.
  finger.tap(test::CentreInWindow(*p.Titled(u".")));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{82}));
}

}  // namespace
}  // namespace tastra
