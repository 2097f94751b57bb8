/*
 * Checks the symbols pad on three screen widths: key frames, captions, tags, accessibility
 * elements, preview bubbles and the codes that reach the container. Most cases build a Pad, act
 * through its finger or its mode key, let a display pass run and then read the tag map and the
 * buttons. The helpers Tags, Captions and ExpectedLabels list what a draw pass should give, in
 * drawing order. Tags are written as plain numbers, so a changed key code constant shows up as a
 * failure.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/foundation/range.h"

namespace tastra {
namespace {

using foundation::NSMakeRange;
using uikit::CGRect;
using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

using Pad = test::PlacedPad<SKeyboardSymbolsView>;

// The layout values of a screen: row gap A, side margin B, top margin C,
// key width D, wide key width E, mode and delete key width F, key height G.
struct Screen {
  // The gap between keys in a row is not a field, since it follows from the others: (width - 2 * b
  // - 10 * d) / 9, which is (320 - 4 - 280) / 9 = 4 on the narrowest screen.
  double width, a, b, c, d, e, f, g;
};
const Screen kScreens[] = {
    {320, 12, 2, 12, 28, 38, 38, 40},
    {375, 9, 2, 10, 34, 48.8, 44.5, 44.5},
    {414, 9, 3, 7, 39, 53, 47.5, 47.5},
};

// Gives count consecutive tags, so Range(82, 5) is 82 to 86.
std::vector<int64_t> Range(int64_t first, int64_t count) {
  std::vector<int64_t> tags;
  for (int64_t t = first; t < first + count; ++t) tags.push_back(t);
  return tags;
}

// The tags of a draw pass: rows 1 and 2, then the wide keys.
std::vector<int64_t> Tags(bool numberMode) {
  // The order matters, because the map's keys are compared as a list. Number mode gives 255 to
  // 264, 342 to 351, then 82 to 86; symbol mode gives 62 to 81 without a break, then the same wide
  // keys.
  std::vector<int64_t> tags = numberMode ? Range(255, 10) : Range(62, 10);
  for (const int64_t t : numberMode ? Range(342, 10) : Range(72, 10)) tags.push_back(t);
  for (const int64_t t : Range(82, 5)) tags.push_back(t);
  return tags;
}

// The captions, key by key, in the same order.
std::u16string Captions(bool numberMode) {
  // Holds 25 characters in either mode: ten for row 1, ten for row 2 and the five wide keys, which
  // do not change. Every character is one UTF-16 unit, which lets ExpectedLabels split the string
  // unit by unit.
  return numberMode ? std::u16string(u"1234567890-/:;()$&@\".,?!'")
                    : std::u16string(u"[]{}#%^*+=_\\|~<>\u20AC\u00A3\u00A5\u2022.,?!'");
}

// Drawn keys come first, then the buttons in the order they were added: mode and delete from row
// 3, then letters, space and done from row 4. The mode key's label names the page it leads to, so
// it is the symbols label in number mode.
std::vector<std::u16string> ExpectedLabels(bool numberMode) {
  std::vector<std::u16string> labels;
  for (const char16_t c : Captions(numberMode)) labels.push_back(std::u16string(1, c));
  labels.push_back(numberMode ? test::kSymbolsLabel : test::kDigitsLabel);
  for (const char16_t* button : {test::kDelete, test::kLettersLabel, test::kSpace, test::kDone}) {
    labels.push_back(button);
  }
  return labels;
}

UIButton* ModeKey(const Pad& p) { return test::ButtonTagged(*p.pad, 1009); }

// Uses MakePad instead of Pad, so that no draw pass has run and the ranges and the map are still
// untouched.
TEST(SKeyboardSymbolsViewTest, ANewPadIsInNumberModeWithNothingLaidOut) {
  test::Host host(375, 2);
  auto pad = test::MakePad<SKeyboardSymbolsView>(test::PadFrame(375, true));
  EXPECT_TRUE(pad->isInnerNumberMode());
  EXPECT_EQ(pad->backgroundColor(), UIColor::clearColor());
  EXPECT_TRUE(pad->tagToRect()->keys().empty());
  EXPECT_TRUE(pad->subviews().empty());
  for (const foundation::NSRange range : {pad->noramlSymbolRange(), pad->numberRange(),
                                          pad->symbolsInNumberRange(), pad->wideKeyRange()}) {
    EXPECT_EQ(range, NSMakeRange(0, 0));
  }
  // Any row number writes the ranges; one outside 1 to 4 lays out nothing.
  pad->createRowKeys(7);
  // The symbol range covers both symbol rows, 62 to 81, because their tags follow on from each
  // other. The digit page needs two ranges, as its rows start at 255 and 342.
  EXPECT_EQ(pad->noramlSymbolRange(), NSMakeRange(62, 20));
  EXPECT_EQ(pad->numberRange(), NSMakeRange(255, 10));
  EXPECT_EQ(pad->symbolsInNumberRange(), NSMakeRange(342, 10));
  EXPECT_EQ(pad->wideKeyRange(), NSMakeRange(82, 5));
  EXPECT_TRUE(pad->tagToRect()->keys().empty());
  EXPECT_TRUE(pad->subviews().empty());
}

// Checks the layout by its relations, such as equal margins and shared gaps, and leaves the exact
// figures to WorkedExamples.
TEST(SKeyboardSymbolsViewTest, LayoutOnEachScreenInBothModes) {
  using coregraphics::CGRectGetMaxX;
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " points");
    Pad p(s.width);
    for (const bool numberMode : {true, false}) {
      SCOPED_TRACE(numberMode ? "number mode" : "symbol mode");
      // A new pad starts in number mode, so one press is enough to reach symbol mode. The press
      // empties the map, and the display pass after it fills the map again.
      if (!numberMode) p.Press(1009);
      p.host.window->displayIfNeeded();
      EXPECT_EQ(p.pad->isInnerNumberMode(), numberMode);
      const InnerMultimap& map = *p.pad->tagToRect();
      EXPECT_EQ(map.keys(), Tags(numberMode));
      const std::vector<CGRect>& keys = map.values();
      // Must stop the test on a mismatch, because the slices below index up to key 25.
      ASSERT_EQ(keys.size(), 25u);
      // Rows 1 and 2 fill the width between the side margins, one row
      // height and gap apart; the wide keys lie as far apart, one row lower.
      const std::vector<CGRect> row1(keys.begin(), keys.begin() + 10);
      const std::vector<CGRect> row2(keys.begin() + 10, keys.begin() + 20);
      const std::vector<CGRect> wide(keys.begin() + 20, keys.end());
      // Key height plus row gap: 40 + 12 = 52 at width 320, which puts the rows at 12, 64, 116 and
      // 168.
      const double rowStep = s.g + s.a;
      double pitch = 0;
      // Also hands back the distance between neighbouring keys' left edges, from which the gap is
      // worked out below.
      EXPECT_TRUE(test::EvenRow(row1, s.b, s.c, s.d, s.g, &pitch));
      EXPECT_NEAR(CGRectGetMaxX(row1.back()), s.width - s.b, 1e-9);
      EXPECT_TRUE(test::EvenRow(row2, s.b, s.c + rowStep, s.d, s.g));
      // On the 375 screen this is 31 / 9, not a finite decimal, hence the tolerances in the checks
      // that use it.
      const double gap = pitch - s.d;
      // The two outer keys of row 3 sit half a point further in than the side margin, at 2.5 and
      // 279.5 on the 320 screen.
      const CGRect mode = ModeKey(p)->frame(), del = test::ButtonTagged(*p.pad, 1002)->frame();
      EXPECT_TRUE(test::RectNear(mode, CGRectMake(s.b + 0.5, s.c + 2 * rowStep, s.f, s.g)));
      EXPECT_TRUE(
          test::RectNear(del, CGRectMake(s.width - s.b - 0.5 - s.f, s.c + 2 * rowStep, s.f, s.g)));
      // The first wide key's own x is passed as the start, so this checks only the spacing, size
      // and height; the centring is checked separately below.
      EXPECT_TRUE(test::EvenRow(wide, wide[0].origin.x, s.c + 2 * rowStep, s.e, s.g, &pitch));
      EXPECT_NEAR(pitch, s.e + gap, 1e-9);
      EXPECT_NEAR(wide[0].origin.x - CGRectGetMaxX(mode), del.origin.x - CGRectGetMaxX(wide[4]),
                  1e-9)
          << "centred between the mode and delete keys";
      // Row 4: letters and done of one width at the margins, space as wide
      // as five keys of row 1, the row's gap between them.
      const CGRect letters = test::ButtonTagged(*p.pad, 1008)->frame();
      const CGRect space = test::ButtonTagged(*p.pad, 1005)->frame();
      const CGRect done = test::ButtonTagged(*p.pad, 1006)->frame();
      const double y4 = s.c + 3 * rowStep;
      EXPECT_TRUE(test::RectNear(letters, CGRectMake(s.b, y4, letters.size.width, s.g)));
      EXPECT_TRUE(
          test::RectNear(space, CGRectMake(CGRectGetMaxX(letters) + gap, y4,
                                           CGRectGetMaxX(row1[4]) - row1[0].origin.x, s.g)));
      EXPECT_TRUE(test::RectNear(
          done, CGRectMake(CGRectGetMaxX(space) + gap, y4, letters.size.width, s.g)));
      EXPECT_NEAR(CGRectGetMaxX(done), s.width - s.b, 1e-9);

      EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels(numberMode))
          << "captions, then the buttons";
      const std::vector<UIButton*> buttons = test::Buttons(*p.pad);
      ASSERT_EQ(buttons.size(), 5u);
      // Creation order, not left to right by tag: row 3 adds mode and delete, row 4 adds letters,
      // space and done.
      const int64_t tags[] = {1009, 1002, 1008, 1005, 1006};
      for (size_t i = 0; i < 5; ++i) EXPECT_EQ(buttons[i]->tag(), tags[i]);
      EXPECT_EQ(p.pad->numberRange(), NSMakeRange(255, 10)) << "the same in both modes";
      EXPECT_EQ(p.pad->wideKeyRange(), NSMakeRange(82, 5));
    }
  }
}

// Fixes exact frames on the 320 and 414 screens, where all values checked are multiples of half a
// point and can be compared without tolerance.
TEST(SKeyboardSymbolsViewTest, WorkedExamples) {
  {
    Pad p(320);
    const std::vector<CGRect>& keys = p.pad->tagToRect()->values();
    for (int i = 0; i < 10; ++i) {
      // The step of 32 is a key of 28 plus a gap of 4. Row 2 lies 52 lower, at 12 + 52 = 64.
      EXPECT_EQ(keys[i], CGRectMake(2 + 32 * i, 12, 28, 40));
      EXPECT_EQ(keys[10 + i], CGRectMake(2 + 32 * i, 64, 28, 40));
    }
    // The first is 2.5 + 38 + 16.5 = 57, where 16.5 is the margin beside the wide keys; the step
    // is 38 + 4 = 42.
    const double wide[] = {57, 99, 141, 183, 225};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(keys[20 + i], CGRectMake(wide[i], 116, 38, 40));
    EXPECT_EQ(ModeKey(p)->frame(), CGRectMake(2.5, 116, 38, 40));
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1002)->frame(), CGRectMake(279.5, 116, 38, 40));
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1008)->frame(), CGRectMake(2, 168, 76, 40));
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1005)->frame(), CGRectMake(82, 168, 156, 40));
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(242, 168, 76, 40));
  }
  {
    Pad p(414);
    const std::vector<CGRect>& keys = p.pad->tagToRect()->values();
    EXPECT_EQ(keys[0].origin.y, 7);
    EXPECT_EQ(keys[10].origin.y, 63.5);
    // Here the gap is (414 - 6 - 390) / 9 = 2, so the margin is (414 - 265 - 8 - 95 - 7) / 2 =
    // 19.5 and the first wide key starts at 3.5 + 47.5 + 19.5 = 70.5.
    const double wide[] = {70.5, 125.5, 180.5, 235.5, 290.5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(keys[20 + i], CGRectMake(wide[i], 120, 53, 47.5));
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1008)->frame().size.width, 100.5);
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1005)->frame().size.width, 203);
    EXPECT_EQ(test::ButtonTagged(*p.pad, 1006)->frame(), CGRectMake(310.5, 176.5, 100.5, 47.5));
  }
  {
    Pad p(375);
    // Margin 2, key 34 and a gap of (375 - 4 - 340) / 9 give about 39.44. The pad does not round
    // it, so the comparison needs a tolerance.
    EXPECT_NEAR(p.pad->tagToRect()->values()[1].origin.x, 2 + 34 + 31.0 / 9, 1e-12)
        << "not a whole number of points";
  }
}

TEST(SKeyboardSymbolsViewTest, ControlKeysHaveTheirFramesTitlesImagesAndFonts) {
  Pad p(320);
  const UIColor white = UIColor::whiteColor(), black = UIColor::blackColor();
  const UIFont font = UIFont::systemFontOfSize(18);
  // In each triple the first value belongs to the normal state and the second to the highlighted
  // one; the third repeats the first throughout. Done differs from the other buttons in its bold
  // font and in acting on touch down.
  const test::KeyLook looks[] = {
      {1009,
       CGRectMake(2.5, 116, 38, 40),
       u"#+=",
       test::kSymbolsLabel,
       {u"key_fat_normal", u"key_fat_pressed", u"key_fat_normal"},
       {u"", u"", u""},
       {white, black, white},
       font,
       uikit::UIControlEventTouchUpInside},
      {1002,
       CGRectMake(279.5, 116, 38, 40),
       std::nullopt,
       test::kDelete,
       {u"key_fat_bg_blue", u"key_fat_bg_blue", u"key_fat_bg_blue"},
       {u"key_backspace_normal", u"key_backspace_pressed", u"key_backspace_normal"},
       {black, black, black},
       font,
       uikit::UIControlEventTouchUpInside},
      {1008,
       CGRectMake(2, 168, 76, 40),
       u"ABC",
       test::kLettersLabel,
       {u"key_mood_normal", u"key_mood_pressed", u"key_mood_normal"},
       {u"", u"", u""},
       {white, white, white},
       font,
       uikit::UIControlEventTouchUpInside},
      {1005,
       CGRectMake(82, 168, 156, 40),
       test::kSpace,
       test::kSpace,
       {u"key_space_normal", u"key_space_pressed", u"key_space_normal"},
       {u"", u"", u""},
       {white, black, white},
       font,
       uikit::UIControlEventTouchUpInside},
      {1006,
       CGRectMake(242, 168, 76, 40),
       test::kDone,
       test::kDone,
       {u"key_mood_normal", u"key_mood_pressed", u"key_mood_normal"},
       {u"", u"", u""},
       {white, white, white},
       UIFont::boldSystemFontOfSize(18),
       uikit::UIControlEventTouchDown},
  };
  for (const test::KeyLook& look : looks)
    test::ExpectLook(test::ButtonTagged(*p.pad, look.tag), look);
}

TEST(SKeyboardSymbolsViewTest, ControlKeysReachTheContainer) {
  Pad p(375);
  // The code is checked before the finger lifts, since done is tied to touch down and the other
  // buttons to touch up inside.
  p.finger.down(p.Centre(test::ButtonTagged(*p.pad, 1006)->frame()));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{1006})) << "done acts when touched";
  p.finger.up();
  for (const int64_t tag : {1002, 1008, 1005}) p.Press(tag);
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{1006, 1002, 1008, 1005}));
  EXPECT_TRUE(test::Bubbles(*p.pad).empty()) << "buttons show no bubble";
}

TEST(SKeyboardSymbolsViewTest, TheModeKeySwitchesRowsAndCaptionAtOnce) {
  Pad p(375);
  // Keeps the rectangle of the first key in row 1. Both modes place a key there, so the same point
  // can be tapped before and after a switch.
  const CGRect first = p.pad->retriveRectByTag(255);
  // 25 drawn keys and 5 buttons.
  EXPECT_EQ(p.pad->accessibilityElementCount(), 30);
  p.Press(1009);
  EXPECT_TRUE(p.container->codes.empty()) << "the mode key is the pad's own";
  EXPECT_FALSE(p.pad->isInnerNumberMode());
  EXPECT_EQ(ModeKey(p)->titleForState(uikit::UIControlStateNormal), u"123");
  EXPECT_EQ(ModeKey(p)->accessibilityLabel(), test::kDigitsLabel);
  EXPECT_TRUE(p.pad->tagToRect()->keys().empty()) << "until the next draw pass";
  // With an empty map only the five buttons are left to describe.
  EXPECT_EQ(p.pad->accessibilityElementCount(), 5) << "the elements were dropped";

  // The next touch meets the new rows: the display pass runs first.
  p.finger.tap(p.Centre(first));
  // The rectangle of tag 81 can be looked up only now, since the tap before it caused the pass
  // that filled the map with symbol tags.
  p.finger.tap(p.Centre(p.pad->retriveRectByTag(81)));
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{62, 81}));  // "[" and "•"
  EXPECT_EQ(p.pad->accessibilityElementCount(), 30);

  p.Press(1009);
  EXPECT_EQ(ModeKey(p)->titleForState(uikit::UIControlStateNormal), u"#+=");
  EXPECT_EQ(ModeKey(p)->accessibilityLabel(), test::kSymbolsLabel);
  p.finger.tap(p.Centre(first));
  // The same point now gives 255 again, where it gave 62 in symbol mode.
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{62, 81, 255}));
  EXPECT_EQ(test::Buttons(*p.pad).size(), 5u) << "buttons are made once";
}

TEST(SKeyboardSymbolsViewTest, SettingTheModeWaitsForTheNextDrawPass) {
  Pad p(375);
  // Sets the flag alone, unlike a press on the mode key: the map and the caption stay as they were
  // until row 3 and the others are laid out again.
  p.pad->setIsInnerNumberMode(false);
  EXPECT_EQ(p.pad->tagToRect()->keys(), Tags(true));
  EXPECT_EQ(ModeKey(p)->titleForState(uikit::UIControlStateNormal), u"#+=");
  p.Redraw();
  EXPECT_EQ(p.pad->tagToRect()->keys(), Tags(false));
  EXPECT_EQ(ModeKey(p)->titleForState(uikit::UIControlStateNormal), u"123");
}

// Style 2 belongs to a row's left end, 0 to its right end, 1 to keys between and 3 to wide keys.
// The wide keys keep 3 even at their own ends, 82 and 86.
TEST(SKeyboardSymbolsViewTest, PreviewStylesByTheKeysPlaceInItsRow) {
  Pad p(375);
  struct Case {
    bool numberMode;
    int64_t tag;
    std::u16string caption;
    int32_t style;
  };
  const Case cases[] = {
      {true, 255, u"1", 2},      {true, 264, u"0", 0}, {true, 342, u"-", 2},
      {true, 351, u"\"", 0},     {true, 258, u"4", 1}, {true, 348, u"$", 1},
      {true, 82, u".", 3},       {true, 86, u"'", 3},  {false, 62, u"[", 2},
      {false, 71, u"=", 0},      {false, 72, u"_", 2}, {false, 81, u"\u2022", 0},
      {false, 78, u"\u20AC", 1}, {false, 84, u"?", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The cases are sorted by mode, so the mode key is pressed once, at the first symbol case.
    if (p.pad->isInnerNumberMode() != c.numberMode) p.Press(1009);
    // After a switch the map is empty until a pass runs, and the rectangle lookup below relies on
    // it being filled.
    p.host.window->displayIfNeeded();
    const CGRect key = p.pad->retriveRectByTag(c.tag);
    p.finger.down(p.Centre(key));
    ASSERT_NO_FATAL_FAILURE(test::ExpectBubbleOver(*p.pad, key, c.caption, c.style));
    p.finger.up();
    EXPECT_TRUE(test::Bubbles(*p.pad).empty());
  }
}

TEST(SKeyboardSymbolsViewTest, KeysOutsideItsRangesGetNoPreview) {
  Pad p(320);
  const CGRect key = p.pad->retriveRectByTag(256);
  p.pad->keyDown(256, key);
  ASSERT_EQ(test::Bubbles(*p.pad).size(), 1u);
  // Mostly the neighbours of the ranges: 61 lies just before 62, 87 just after 86 and 265 just
  // after 264. Tag 1002 is the delete button, which is not a drawn key.
  for (const int64_t tag : {5, 61, 87, 265, 1002}) {
    p.pad->keyDown(tag, key);
    EXPECT_TRUE(test::Bubbles(*p.pad).empty()) << tag << ": the shown bubble goes, none comes";
    // Brings the bubble back, so that the next tag has one to remove.
    p.pad->keyDown(256, key);
  }
  p.pad->layerKeyPressed(256);
  EXPECT_TRUE(test::Bubbles(*p.pad).empty());
  // The code is not always the tag: 256 arrives as 1, while 62, 81 and 255 arrive unchanged in the
  // mode key test.
  EXPECT_EQ(p.container->codes, (std::vector<int64_t>{1}));
}

// Making the Pad has already drawn once, so four more redraws make five. A pass that added to the
// old map or made new buttons would show up as extra entries.
TEST(SKeyboardSymbolsViewTest, FiveDrawPassesHoldEachKeyOnce) {
  Pad p(375);
  for (int pass = 0; pass < 4; ++pass) p.Redraw();
  const InnerMultimap& map = *p.pad->tagToRect();
  EXPECT_EQ(map.keys(), Tags(true));
  EXPECT_EQ(map.values().size(), 25u);
  EXPECT_EQ(test::Buttons(*p.pad).size(), 5u);
  EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels(true));

  const AccessibilityElements& elements = p.pad->accessibilityElements();
  const CGRect padFrame = p.pad->frame();
  for (size_t i = 0; i < elements.size(); ++i) {
    SCOPED_TRACE(i);
    // The first 25 elements follow the map's order, and index 25 onwards maps to buttons 0 to 4.
    const CGRect rect = i < 25 ? map.values()[i] : test::Buttons(*p.pad)[i - 25]->frame();
    EXPECT_EQ(elements[i]->rect(), rect);
    EXPECT_EQ(elements[i]->container(), p.pad);
    EXPECT_EQ(elements[i]->accessibilityTraits(), uikit::UIAccessibilityTraitButton);
    EXPECT_TRUE(elements[i]->isAccessibilityElement());
    // The element's rect is in the pad's own coordinates, so the screen frame adds the pad's
    // origin.
    EXPECT_TRUE(test::RectNear(
        elements[i]->accessibilityFrame(),
        CGRectMake(padFrame.origin.x + rect.origin.x, padFrame.origin.y + rect.origin.y,
                   rect.size.width, rect.size.height)))
        << "on the screen";
    EXPECT_EQ(p.pad->accessibilityElementAtIndex(static_cast<int64_t>(i)), elements[i]);
    EXPECT_EQ(p.pad->indexOfAccessibilityElement(elements[i].get()), static_cast<int64_t>(i));
  }
  EXPECT_EQ(p.pad->accessibilityElementCount(), 30);
  EXPECT_EQ(p.pad->accessibilityElementAtIndex(30), nullptr);
  EXPECT_EQ(p.pad->accessibilityElementAtIndex(-1), nullptr);
  // Has the caption and rectangle of a real element, which shows that the lookup goes by identity
  // and not by content.
  const KeyboardAccessibilityElement stranger(p.pad, u"1", map.values()[0]);
  EXPECT_EQ(p.pad->indexOfAccessibilityElement(&stranger), foundation::NSNotFound);
  // Compares addresses: asking again must not build a new list.
  EXPECT_EQ(&p.pad->accessibilityElements(), &elements) << "kept until the next draw pass";
}

// Works on a map filled by hand, since a normal pass gives each place one tag and would not reach
// the choice in chooseKey.
TEST(SKeyboardSymbolsViewTest, HitTestChoosesTheTagOfTheCurrentMode) {
  Pad p(320);
  const CGRect shared = CGRectMake(2, 12, 28, 40);
  const CGRect other = CGRectMake(34, 12, 28, 40);
  auto map = std::make_shared<InnerMultimap>();
  map->setObject(shared, 62);   // a pass in symbol mode,
  map->setObject(shared, 255);  // then one in number mode
  map->setObject(other, 72);
  map->setObject(other, 73);
  p.pad->setTagToRect(map);
  struct Case {
    bool numberMode;
    CGRect key;
    int64_t tag;
  };
  const Case cases[] = {
      {true, shared, 255},
      {false, shared, 62},
      {false, other, 72},
      {true, other, 73},  // no tag of the mode: the last
  };
  for (const Case& c : cases) {
    p.pad->setIsInnerNumberMode(c.numberMode);
    CGRect found = uikit::CGRectZero;
    EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(c.key.origin.x + 1, 20), &found), c.tag);
    EXPECT_EQ(found, c.key);
  }
  // Edges: the left and top ones belong to the key, the right and bottom ones do not.
  CGRect found = uikit::CGRectZero;
  // The mode is still number mode from the last case, so of tags 72 and 73 the last one is taken.
  EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(34, 12), &found), 73);
  found = uikit::CGRectZero;
  // x = 30 is the right edge of the first key, 2 + 28, and falls in the gap before the next key at
  // 34. A miss gives tag 0 and leaves the rectangle untouched.
  EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(30, 30), &found), 0);
  // y = 52 is the bottom edge, 12 + 40.
  EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(40, 52), &found), 0);
  EXPECT_EQ(found, uikit::CGRectZero);

  EXPECT_EQ(p.pad->retriveRectByTag(255), shared);
  EXPECT_EQ(p.pad->retriveRectByTag((int64_t{1} << 32) + 72), other) << "its low 32 bits";
  EXPECT_EQ(p.pad->retriveRectByTag(63), uikit::CGRectZero);
}

}  // namespace
}  // namespace tastra
