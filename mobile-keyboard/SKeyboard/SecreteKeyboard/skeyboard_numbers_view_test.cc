#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image.h"
#include "platform/uikit/label.h"

namespace tastra {
namespace {

using uikit::CGRectMake;
using uikit::UIButton;

std::function<uint32_t()> Always(uint32_t value) {
  return [value] { return value; };
}

// 9, 8, 7, ... 0 in turn.
std::function<uint32_t()> Countdown() {
  auto next = std::make_shared<uint32_t>(9);
  return [next] { return (*next)--; };
}

std::vector<int64_t> Order(std::function<uint32_t()> source) {
  auto pad = std::make_shared<SKeyboardNumbersView>(CGRectMake(0, 0, 320, 216));
  pad->setRandomSourceForTesting(std::move(source));
  return pad->randomArray();
}

TEST(SKeyboardNumbersViewTest, RandomArrayTakesRModN) {
  EXPECT_EQ(Order(Always(0)), (std::vector<int64_t>{0, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Order(Always(4294967295u)), (std::vector<int64_t>{5, 3, 7, 8, 6, 0, 9, 4, 1, 2}));
  EXPECT_EQ(Order(Countdown()), (std::vector<int64_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(SKeyboardNumbersViewTest, RandomArrayIsAlwaysAPermutation) {
  auto pad = std::make_shared<SKeyboardNumbersView>(CGRectMake(0, 0, 320, 216));
  const std::vector<int64_t> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::map<int64_t, int> firsts;
  for (int i = 0; i < 500; ++i) {
    std::vector<int64_t> order = pad->randomArray();  // the system's arc4random
    ++firsts[order[0]];
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order, digits);
  }
  EXPECT_EQ(firsts.size(), 10u) << "every digit came first at least once in 500 orders";
  uint32_t state = 12345;
  pad->setRandomSourceForTesting([&state] { return state = state * 1103515245u + 12345u; });
  for (int i = 0; i < 100; ++i) {
    std::vector<int64_t> order = pad->randomArray();
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order, digits);
  }
}

// A pad in its place below the 36-point strip (45 on the iPhone 6 Plus
// class) of a keyboard at the bottom of the screen, the order 0, 9, 8, ... 1.
struct Pad {
  explicit Pad(double width, std::function<uint32_t()> source = Always(0))
      : host(width, 2), pad(std::make_shared<SKeyboardNumbersView>(Frame(width))) {
    pad->setRandomSourceForTesting(std::move(source));
    pad->setParentContainerView(container);
    host.window->addSubview(pad);
    host.window->displayIfNeeded();
  }
  static uikit::CGRect Frame(double width) {
    const double strip = width == 414 ? 45 : 36, height = width == 414 ? 271 : 252;
    const double screen = width == 414 ? 736 : width == 375 ? 667 : 568;
    return CGRectMake(0, screen - height + strip, width, height - strip);
  }
  UIButton* Digit(int digit) const {
    return test::ButtonTitled(*pad, std::u16string(1, static_cast<char16_t>(u'0' + digit)));
  }

  test::Host host;
  std::shared_ptr<test::RecordingContainer> container =
      std::make_shared<test::RecordingContainer>();
  std::shared_ptr<SKeyboardNumbersView> pad;
};

// The caption label a draw pass added to the key; none when there is none.
const uikit::UILabel* Caption(const UIButton& key) {
  const auto* label = dynamic_cast<const uikit::UILabel*>(key.subviews().back().get());
  return label == key.titleLabel() ? nullptr : label;
}

TEST(SKeyboardNumbersViewTest, SlotsOnA320PointScreen) {
  Pad p(320);
  EXPECT_EQ(p.pad->backgroundColor(), uikit::UIColor::clearColor());
  EXPECT_EQ(test::Buttons(*p.pad).size(), 12u);
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(0, 162, 105, 54));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->titleForState(0), u"\u5B8C \u6210");
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1002)->frame(), CGRectMake(216, 162, 105, 54));
  // Slot 0, bottom middle, shows 0; then 9 8 7 / 6 5 4 / 3 2 1.
  struct Slot {
    int digit;
    uikit::CGRect frame;
    std::u16string background;
  };
  const Slot slots[] = {
      {0, CGRectMake(105, 162, 111, 54), u"key_num_column_2_last_row"},
      {9, CGRectMake(0, 0, 105, 54), u"key_num_column_1"},
      {8, CGRectMake(105, 0, 111, 54), u"key_num_column_2"},
      {7, CGRectMake(216, 0, 105, 54), u"key_num_column_3"},
      {6, CGRectMake(0, 54, 105, 54), u"key_num_column_1"},
      {5, CGRectMake(105, 54, 111, 54), u"key_num_column_2"},
      {4, CGRectMake(216, 54, 105, 54), u"key_num_column_3"},
      {3, CGRectMake(0, 108, 105, 54), u"key_num_column_1"},
      {2, CGRectMake(105, 108, 111, 54), u"key_num_column_2"},
      {1, CGRectMake(216, 108, 105, 54), u"key_num_column_3"},
  };
  for (const Slot& slot : slots) {
    SCOPED_TRACE(slot.digit);
    UIButton* key = p.Digit(slot.digit);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->frame(), slot.frame);
    EXPECT_EQ(key->tag(), slot.digit == 0 ? 9 : slot.digit - 1);
    EXPECT_EQ(key->backgroundImageForState(uikit::UIControlStateNormal),
              uikit::UIImage::imageNamed(slot.background));
    EXPECT_EQ(key->backgroundImageForState(uikit::UIControlStateHighlighted),
              uikit::UIImage::imageNamed(slot.background + u"_pressed"));
    EXPECT_EQ(key->titleLabel()->frame(), CGRectMake(0, 12, slot.frame.size.width, 30));
    const uikit::UILabel* caption = Caption(*key);
    ASSERT_TRUE(caption) << "every digit key has a caption label";
    EXPECT_EQ(caption->frame(), CGRectMake(0, 40, slot.frame.size.width, 12));
    EXPECT_EQ(caption->font(), uikit::UIFont::boldSystemFontOfSize(12));
    EXPECT_EQ(caption->textColor(),
              uikit::UIColor::colorWithRed(217 / 255.0, 229 / 255.0, 221 / 255.0, 1));
    EXPECT_EQ(caption->textAlignment(), uikit::NSTextAlignment::kCenter);
    EXPECT_EQ(caption->backgroundColor(), uikit::UIColor::clearColor());
  }
  EXPECT_EQ(Caption(*p.Digit(2))->text(), u"ABC") << "third row, middle column";
  EXPECT_EQ(Caption(*p.Digit(9))->text(), u"WXYZ");
  EXPECT_EQ(Caption(*p.Digit(0))->text(), std::nullopt);
  EXPECT_EQ(Caption(*p.Digit(1))->text(), std::nullopt);
  // Captions are now keyed by position: 2 is in slot 8.
  EXPECT_EQ(p.pad->numberToCharacters(), (std::map<int64_t, std::u16string>{{8, u"ABC"},
                                                                            {7, u"DEF"},
                                                                            {6, u"GHI"},
                                                                            {5, u"JKL"},
                                                                            {4, u"MNO"},
                                                                            {3, u"PQRS"},
                                                                            {2, u"TUV"},
                                                                            {1, u"WXYZ"}}));
}

TEST(SKeyboardNumbersViewTest, SlotsOnTheIphone6PlusClass) {
  Pad p(414);
  const double r = 414.0 / 320;
  EXPECT_TRUE(
      test::RectNear(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(0, 168, 105 * r, 56)));
  EXPECT_TRUE(test::RectNear(test::ButtonTagged(*p.pad, 1002)->frame(),
                             CGRectMake(216 * r, 168, 105 * r, 56)));
  EXPECT_TRUE(test::RectNear(p.Digit(0)->frame(), CGRectMake(105 * r, 168, 111 * r, 56)));
  EXPECT_TRUE(test::RectNear(p.Digit(5)->frame(), CGRectMake(105 * r, 56, 111 * r, 56)));
  EXPECT_TRUE(test::RectNear(p.Digit(7)->frame(), CGRectMake(216 * r, 0, 105 * r, 56)));
  EXPECT_TRUE(test::RectNear(p.Digit(7)->titleLabel()->frame(), CGRectMake(0, 13, 105 * r, 30)));
  EXPECT_TRUE(test::RectNear(Caption(*p.Digit(7))->frame(), CGRectMake(0, 41, 105 * r, 13)));
}

TEST(SKeyboardNumbersViewTest, InitialCaptionsAreKeyedByDigit) {
  auto pad = std::make_shared<SKeyboardNumbersView>(CGRectMake(0, 36, 320, 216));
  EXPECT_EQ(pad->numberToCharacters().at(2), u"ABC");
  EXPECT_EQ(pad->numberToCharacters().at(7), u"PQRS");
  EXPECT_EQ(pad->numberToCharacters().count(0), 0u);
  EXPECT_EQ(pad->numberToCharacters().count(1), 0u);
  EXPECT_TRUE(pad->subviews().empty()) << "no keys before the first draw pass";
}

TEST(SKeyboardNumbersViewTest, TappingEveryKeyDeliversItsCode) {
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    Pad p(width, Countdown());
    uikit::Finger finger(p.host.window);
    std::vector<int64_t> expected;
    for (int digit = 0; digit <= 9; ++digit) {
      finger.tap(test::CentreInWindow(*p.Digit(digit)));
      expected.push_back(digit == 0 ? 9 : digit - 1);
    }
    finger.tap(test::CentreInWindow(*test::ButtonTagged(*p.pad, 1006)));
    finger.tap(test::CentreInWindow(*test::ButtonTagged(*p.pad, 1002)));
    expected.push_back(1006);
    expected.push_back(1002);
    EXPECT_EQ(p.container->codes, expected);
  }
}

TEST(SKeyboardNumbersViewTest, ADigitKeepsItsCodeWhenARedrawMovesIt) {
  auto source = std::make_shared<uint32_t>(0);
  Pad p(320, [source] { return *source; });
  uikit::Finger finger(p.host.window);
  const uikit::CGRect before = p.Digit(5)->frame();
  finger.tap(test::CentreInWindow(*p.Digit(5)));
  *source = 4294967295u;
  p.pad->setNeedsDisplay();
  p.host.window->displayIfNeeded();
  EXPECT_NE(p.Digit(5)->frame(), before) << "5 moved";
  EXPECT_EQ(test::Buttons(*p.pad).size(), 12u) << "the old keys went";
  finger.tap(test::CentreInWindow(*p.Digit(5)));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{4, 4}));
}

TEST(SKeyboardNumbersViewTest, WithoutAContainerPressesDoNothing) {
  Pad p(375);
  uikit::Finger finger(p.host.window);
  p.pad->setParentContainerView(nullptr);
  finger.tap(test::CentreInWindow(*p.Digit(3)));
  auto gone = std::make_shared<test::RecordingContainer>();
  p.pad->setParentContainerView(gone);
  gone.reset();
  EXPECT_EQ(p.pad->parentContainerView(), nullptr) << "the pad does not keep its container";
  finger.tap(test::CentreInWindow(*test::ButtonTagged(*p.pad, 1006)));
  EXPECT_TRUE(p.container->codes.empty());
}

TEST(SKeyboardNumbersViewTest, CancelledTouchDeliversNothing) {
  Pad p(375);
  uikit::Finger finger(p.host.window);
  finger.down(test::CentreInWindow(*p.Digit(8)));
  EXPECT_TRUE(p.Digit(8)->isHighlighted());
  finger.cancel();
  EXPECT_FALSE(p.Digit(8)->isHighlighted());
  finger.down(test::CentreInWindow(*p.Digit(8)));
  finger.move(test::CentreInWindow(*p.Digit(7)));
  finger.up();  // lifted on another key
  EXPECT_TRUE(p.container->codes.empty());
  finger.tap(test::CentreInWindow(*p.Digit(8)));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{7}));
}

}  // namespace
}  // namespace tastra
