#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/foundation/range.h"
#include "platform/foundation/string16.h"

namespace tastra {
namespace {

using uikit::CGRect;
using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

using Pad = test::PlacedPad<PKeyboardSymbolsView>;

// The symbols row by row, and their tags.
const std::u16string kSymbols[] = {u"!@#$%^&*()", u"'\"=_:;?~|\u2022", u"+-\\/[]{}",
                                   u",.<>\u20AC\u00A3\u00A5"};
const std::vector<int64_t> kTags = {85, 95, 66, 93, 67, 68, 94, 69, 91, 92, 86, 96,
                                    71, 72, 89, 90, 84, 75, 74, 81, 70, 87, 73, 88,
                                    62, 63, 64, 65, 83, 82, 76, 77, 78, 79, 80};

// The layout values of a screen: strip height T, row gap A, side margin B,
// top margin C, key width D, key height G, control key width S.
struct Screen {
  double width, t, a, b, c, d, g, s;
};
const Screen kScreens[] = {
    {320, 36, 12, 2, 12, 28, 40, 44},
    {375, 36, 9, 2, 10, 34, 44.5, 44.5},
    {414, 45, 9, 3, 7, 39, 47.5, 56},
};

std::vector<std::u16string> ExpectedLabels() {
  std::vector<std::u16string> labels;
  for (const std::u16string& row : kSymbols) {
    for (const char16_t c : row) labels.push_back(std::u16string(1, c));
  }
  for (const char16_t* button :
       {test::kDoneOuter, test::kDelete, test::kDigitsLabel, test::kLettersLabel}) {
    labels.push_back(button);
  }
  return labels;
}

TEST(PKeyboardSymbolsViewTest, TheSymbolDictionary) {
  test::Host host(320, 2);
  auto pad = test::MakePad<PKeyboardSymbolsView>(test::PadFrame(320, false));
  SymbolDictionary expected;
  size_t n = 0;
  for (const std::u16string& row : kSymbols) {
    for (const char16_t c : row) {
      expected[std::u16string(1, c)] = foundation::Literal(std::to_string(kTags[n++]));
    }
  }
  EXPECT_EQ(pad->symbolsDic(), expected);
  EXPECT_EQ(pad->findKeyByObject(u"85"), u"!");
  EXPECT_EQ(pad->findKeyByObject(u"81"), u"\u2022");
  EXPECT_EQ(pad->findKeyByObject(u"255"), u"");
  EXPECT_EQ(pad->findKeyByObject(u""), u"");
  EXPECT_EQ(pad->symbols(), std::nullopt);
  EXPECT_TRUE(pad->tagToRect()->keys().empty());
  EXPECT_EQ(pad->backgroundColor(), UIColor::clearColor());
}

TEST(PKeyboardSymbolsViewTest, LayoutOnEachScreen) {
  using coregraphics::CGRectGetMaxX;
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " points");
    Pad p(s.width);
    const InnerMultimap& map = *p.pad->tagToRect();
    EXPECT_EQ(map.keys(), kTags);
    const std::vector<CGRect>& keys = map.values();
    ASSERT_EQ(keys.size(), 35u);
    // Below the strip, rows one row height and gap apart; rows 1 and 2 fill
    // the width between the side margins, rows 3 and 4 keep their pitch.
    const auto row = [&](size_t first, size_t count) {
      return std::vector<CGRect>(keys.begin() + first, keys.begin() + first + count);
    };
    const double top = s.t + s.c, rowStep = s.g + s.a;
    double pitch = 0;
    EXPECT_TRUE(test::EvenRow(row(0, 10), s.b, top, s.d, s.g, &pitch));
    EXPECT_NEAR(CGRectGetMaxX(keys[9]), s.width - s.b, 1e-9);
    const double gap = pitch - s.d;
    EXPECT_TRUE(test::EvenRow(row(10, 10), s.b, top + rowStep, s.d, s.g));
    double pitch3 = 0, pitch4 = 0;
    EXPECT_TRUE(test::EvenRow(row(20, 8), keys[20].origin.x, top + 2 * rowStep, s.d, s.g, &pitch3));
    EXPECT_TRUE(test::EvenRow(row(28, 7), keys[28].origin.x, top + 3 * rowStep, s.d, s.g, &pitch4));
    EXPECT_NEAR(pitch3, pitch, 1e-9);
    EXPECT_NEAR(pitch4, pitch, 1e-9);

    EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels());
    const std::vector<UIButton*> buttons = test::Buttons(*p.pad);
    ASSERT_EQ(buttons.size(), 4u);
    const int64_t tags[] = {1006, 1002, 1011, 1010};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->tag(), tags[i]);
    // Done at the strip's right end, a fifth of the width; delete a gap
    // from the right edge; digits and letters at the margins of row 4,
    // whose keys lie centred between them, half a point further in.
    EXPECT_TRUE(
        test::RectNear(buttons[0]->frame(), CGRectMake(s.width * 4 / 5, 0, s.width / 5, s.t)));
    EXPECT_TRUE(test::RectNear(buttons[1]->frame(),
                               CGRectMake(s.width - gap - s.s, top + 2 * rowStep, s.s, s.g)));
    const CGRect digits = buttons[2]->frame(), letters = buttons[3]->frame();
    EXPECT_TRUE(test::RectNear(digits, CGRectMake(s.b, top + 3 * rowStep, s.s, s.g)));
    EXPECT_TRUE(
        test::RectNear(letters, CGRectMake(s.width - s.b - s.s, top + 3 * rowStep, s.s, s.g)));
    EXPECT_NEAR(keys[28].origin.x - (CGRectGetMaxX(digits) + 0.5),
                (letters.origin.x - 0.5) - CGRectGetMaxX(keys[34]), 1e-9);
    EXPECT_EQ(p.pad->wideKeyRange(), foundation::NSMakeRange(82, 5));
  }
}

TEST(PKeyboardSymbolsViewTest, WorkedExampleOn320Points) {
  Pad p(320);
  const std::vector<CGRect>& keys = p.pad->tagToRect()->values();
  EXPECT_EQ(keys[0], CGRectMake(2, 48, 28, 40));
  EXPECT_EQ(keys[10], CGRectMake(2, 100, 28, 40));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(keys[20 + i], CGRectMake(12 + 32 * i, 152, 28, 40));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(keys[28 + i], CGRectMake(50 + 32 * i, 204, 28, 40));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(256, 0, 64, 36));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1002)->frame(), CGRectMake(272, 152, 44, 40));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1011)->frame(), CGRectMake(2, 204, 44, 40));
  EXPECT_EQ(test::ButtonTagged(*p.pad, 1010)->frame(), CGRectMake(274, 204, 44, 40));
}

TEST(PKeyboardSymbolsViewTest, ControlKeysHaveTheirFramesTitlesImagesAndFonts) {
  Pad p(320);
  const UIColor white = UIColor::whiteColor(), black = UIColor::blackColor();
  const UIFont font = UIFont::systemFontOfSize(18);
  const auto up = uikit::UIControlEventTouchUpInside;
  const test::KeyLook looks[] = {
      // The digit pads' "done_outer" key.
      {1006,
       CGRectMake(256, 0, 64, 36),
       test::kDoneOuter,
       test::kDoneOuter,
       {u"", u"key_num_column_1_last_row_pressed", u""},
       {u"", u"", u""},
       {white, white, white},
       UIFont::systemFontOfSize(17),
       up},
      {1002,
       CGRectMake(272, 152, 44, 40),
       std::nullopt,
       test::kDelete,
       {u"key_fat_bg_blue", u"key_fat_bg_blue", u"key_fat_bg_blue"},
       {u"key_backspace_normal", u"key_backspace_pressed", u"key_backspace_normal"},
       {black, black, black},
       font,
       up},
      {1011,
       CGRectMake(2, 204, 44, 40),
       u"123",
       test::kDigitsLabel,
       {u"key_mood_normal", u"key_mood_pressed", u"key_mood_normal"},
       {u"", u"", u""},
       {white, black, black},
       font,
       up},
      {1010,
       CGRectMake(274, 204, 44, 40),
       u"ABC",
       test::kLettersLabel,
       {u"key_mood_normal", u"key_mood_pressed", u"key_mood_normal"},
       {u"", u"", u""},
       {white, black, black},
       font,
       up},
  };
  for (const test::KeyLook& look : looks) {
    test::ExpectLook(test::ButtonTagged(*p.pad, look.tag), look);
  }
}

TEST(PKeyboardSymbolsViewTest, KeysReachTheContainer) {
  Pad p(375);
  p.finger.tap(p.Centre(p.pad->retriveRectByTag(85)));
  p.finger.tap(p.Centre(p.pad->retriveRectByTag(78)));
  p.finger.down(p.Centre(test::ButtonTagged(*p.pad, 1006)->frame()));
  EXPECT_EQ(p.container->codes.size(), 2u) << "done acts when the finger is lifted";
  p.finger.up();
  for (const int64_t tag : {1002, 1011, 1010}) p.Press(tag);
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{85, 78, 1006, 1002, 1011, 1010}));
}

TEST(PKeyboardSymbolsViewTest, PreviewStylesByTheKeysPlaceInItsRow) {
  Pad p(375);
  struct Case {
    std::u16string symbol;
    int64_t tag;
    int32_t style;
  };
  const Case cases[] = {
      {u"!", 85, 2}, {u"'", 86, 2},      {u"+", 70, 2},      {u")", 92, 0},      {u"|", 74, 0},
      {u"?", 84, 3}, {u".", 82, 3},      {u",", 83, 3},      {u"\u2022", 81, 1}, {u"@", 95, 1},
      {u",", 83, 3}, {u"\u20AC", 78, 1}, {u"\u00A5", 80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const CGRect key = p.pad->retriveRectByTag(c.tag);
    p.finger.down(p.Centre(key));
    ASSERT_NO_FATAL_FAILURE(test::ExpectBubbleOver(*p.pad, key, c.symbol, c.style));
    p.finger.up();
  }
  // Any tag gets a bubble, captioned from the dictionary.
  p.pad->keyDown(1002, CGRectMake(0, 0, 10, 10));
  ASSERT_EQ(test::Bubbles(*p.pad).size(), 1u);
  EXPECT_EQ(test::Bubbles(*p.pad)[0].caption, u"");
  p.pad->layerKeyPressed(1002);
  EXPECT_TRUE(test::Bubbles(*p.pad).empty());
}

TEST(PKeyboardSymbolsViewTest, FiveDrawPassesHoldEachKeyOnce) {
  Pad p(414);
  for (int pass = 0; pass < 4; ++pass) p.Redraw();
  EXPECT_EQ(p.pad->tagToRect()->keys(), kTags);
  EXPECT_EQ(test::Buttons(*p.pad).size(), 4u) << "the done key too is made once";
  EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels());
  const AccessibilityElements& elements = p.pad->accessibilityElements();
  ASSERT_EQ(p.pad->accessibilityElementCount(), 39);
  EXPECT_EQ(elements[8]->accessibilityLabel(), u"(") << "the tag 91";
  EXPECT_EQ(elements[8]->rect(), p.pad->retriveRectByTag(91));
  EXPECT_EQ(elements[35]->rect(), test::ButtonTagged(*p.pad, 1006)->frame());
  const CGRect frame = elements[8]->accessibilityFrame();
  EXPECT_EQ(frame.origin.y, p.pad->frame().origin.y + elements[8]->rect().origin.y);
  for (const auto& element : elements) {
    EXPECT_EQ(element->accessibilityTraits(), uikit::UIAccessibilityTraitButton);
  }
}

TEST(PKeyboardSymbolsViewTest, HitTestTakesTheFirstTag) {
  Pad p(320);
  const CGRect key = CGRectMake(2, 48, 28, 40);
  auto map = std::make_shared<InnerMultimap2>();
  map->setObject(key, 91);
  map->setObject(key, 85);
  p.pad->setTagToRect(map);
  CGRect found = uikit::CGRectZero;
  EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(10, 50), &found), 91);
  EXPECT_EQ(found, key);
  EXPECT_EQ(p.pad->accessibilityElementCount(), 6) << "each pair, then the buttons";
  EXPECT_EQ(p.pad->accessibilityElementAtIndex(0)->accessibilityLabel(), u"(");
  EXPECT_EQ(p.pad->accessibilityElementAtIndex(1)->accessibilityLabel(), u"(");
}

}  // namespace
}  // namespace tastra
