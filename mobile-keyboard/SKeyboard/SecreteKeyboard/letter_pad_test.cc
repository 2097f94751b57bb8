// The two letter pads: their rows on the three screen widths, shift mode,
// the control keys, previews and accessibility elements.
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/letter_pad.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace {

using uikit::CGRect;
using uikit::CGRectMake;
using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;

const std::u16string kRows[] = {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};
// Codes run alphabetically from a = 10 to z = 35, and a capital's is 26 higher, so Q is 52.
// Looking up a character other than these letters with at() throws.
const std::map<char16_t, int64_t> kCodes = {
    {u'q', 26}, {u'w', 32}, {u'e', 14}, {u'r', 27}, {u't', 29}, {u'y', 34}, {u'u', 30},
    {u'i', 18}, {u'o', 24}, {u'p', 25}, {u'a', 10}, {u's', 28}, {u'd', 13}, {u'f', 15},
    {u'g', 16}, {u'h', 17}, {u'j', 19}, {u'k', 20}, {u'l', 21}, {u'z', 35}, {u'x', 33},
    {u'c', 12}, {u'v', 31}, {u'b', 11}, {u'n', 23}, {u'm', 22}};

// The resulting values of the layout on the standard pad (the new-login
// pad lies `strip` lower), as worked out for each screen.
struct Screen {
  // Here key is the width of a letter key and fat that of shift and delete; all keys below the
  // strip share height.
  double width, key, height, fat;
  // The step from one key's left edge to the next: pitch for the first and third letter rows,
  // pitch2 for the second.
  double pitch, pitch2;
  // Tops of the three letter rows and of the row with space, without the strip.
  double y[4];
  double q, a, z;  // x of the rows' first letters
  double shift, del;
  double left, leftWidth, space, spaceWidth, right;
  // Used for the new-login pad alone: the strip's height and the done key that ends at the right
  // edge, as in 256 + 64 = 320.
  double strip, doneX, doneWidth;
};
// A check on the first entry: ten keys of 28 and nine gaps of 4 from x = 2 end at 318, which
// leaves the same margin of 2 on the right, and the rows lie 40 + 12 = 52 apart.
const Screen kScreens[] = {
    {320, 28,  40,  38, 32,  32, {12, 64, 116, 168}, 2, 18, 50, 2.5, 279.5, 2, 76,
     82,  156, 242, 36, 256, 64},
    {375,     34,       44.5,     44.5, 34 + 31.0 / 9, 37.625, {10, 63.5, 117, 170.5},
     2,       20,       58.1667,  2.5,  328,           2,      90.1667,
     95.6111, 183.7778, 282.8333, 36,   300,           75},
    {414,   39,  47.5,  47.5, 41,    40.625, {7, 63.5, 120, 176.5}, 3, 25, 64.5, 3.5, 363, 3, 100.5,
     105.5, 203, 310.5, 45,   331.2, 82.8},
};

::testing::AssertionResult Near(const CGRect& actual, const CGRect& expected) {
  const double tolerance = 1e-4;  // the worked values are given to four places
  if (std::fabs(actual.origin.x - expected.origin.x) < tolerance &&
      std::fabs(actual.origin.y - expected.origin.y) < tolerance &&
      std::fabs(actual.size.width - expected.size.width) < tolerance &&
      std::fabs(actual.size.height - expected.size.height) < tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// True for the pad with the strip on top, and so the switch for the expected offset, key tags and
// counts.
template <class Pad>
constexpr bool kNewLogin = std::is_same_v<Pad, PKeyboardCharactersView>;

// Adds lookup by letter to the placed pad. Each call reads the pad's present map, so a rectangle
// kept across a redraw for another screen width goes stale.
template <class Pad>
struct Placed : test::PlacedPad<Pad> {
  using test::PlacedPad<Pad>::PlacedPad;
  // The rectangle of a letter's key.
  CGRect Key(char16_t letter) const {
    // The map is keyed by rectangle, so a letter is found by walking the codes. They are the small
    // letters' codes in either mode, hence a capital is looked up by its small letter; a pad
    // without the key gives an empty rectangle.
    for (const auto& [rect, code] : this->pad->rectToTag()) {
      if (code == kCodes.at(letter)) return rect;
    }
    return uikit::CGRectZero;
  }
  void Tap(char16_t letter) { this->finger.tap(this->Centre(Key(letter))); }
};

// The letters row by row, then the buttons.
template <class Pad>
std::vector<std::u16string> ExpectedLabels() {
  // Buttons follow the letters in the order createRowKeys adds them: the strip's done key, shift
  // and delete from the third row, then the fourth row from left to right.
  std::vector<std::u16string> labels;
  for (const std::u16string& row : kRows) {
    for (const char16_t c : row) labels.push_back(std::u16string(1, c));
  }
  if (kNewLogin<Pad>) {
    for (const char16_t* b :
         {test::kDoneOuter, u"Shift", test::kDelete, test::kDigitsLabel, test::kSpace, u"#+="}) {
      labels.push_back(b);
    }
  } else {
    for (const char16_t* b :
         {u"Shift", test::kDelete, test::kSymbolsLabel, test::kSpace, test::kDone}) {
      labels.push_back(b);
    }
  }
  return labels;
}

template <class Pad>
class LetterPadTest : public testing::Test {};

using LetterPads = testing::Types<SKeyboardCharacterView, PKeyboardCharactersView>;
TYPED_TEST_SUITE(LetterPadTest, LetterPads, );  // default names

// Keys come from drawRect, so before the first pass the map is empty and there is no shift key.
// The rows 5 and -1, and 0 on the pad without a strip, must return before they add anything.
TYPED_TEST(LetterPadTest, ANewPadHasNoKeysAndNoShift) {
  test::Host host(320, 2);
  auto pad = test::MakePad<TypeParam>(test::PadFrame(320, test::kBelowStrip<TypeParam>));
  EXPECT_FALSE(pad->isInShiftMode());
  EXPECT_TRUE(pad->rectToTag().empty());
  EXPECT_EQ(pad->shiftBtn(), nullptr);
  EXPECT_EQ(pad->backgroundColor(), UIColor::clearColor());
  pad->createRowKeys(5);
  pad->createRowKeys(-1);
  if (!kNewLogin<TypeParam>) pad->createRowKeys(0);
  EXPECT_TRUE(pad->subviews().empty()) << "rows it does not have make nothing";
}

TYPED_TEST(LetterPadTest, LayoutOnEachScreenWithShiftOffAndOn) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " points");
    Placed<TypeParam> p(s.width);
    const double t = kNewLogin<TypeParam> ? s.strip : 0;
    for (const bool shift : {false, true}) {
      SCOPED_TRACE(shift ? "shift on" : "shift off");
      // The press marks the pad for display, and displayIfNeeded then runs the pass that rebuilds
      // the keys the checks read.
      if (shift) p.Press(1001);
      p.host.window->displayIfNeeded();
      EXPECT_EQ(p.pad->isInShiftMode(), shift);
      const RectToTag& map = p.pad->rectToTag();
      EXPECT_EQ(map.size(), 26u);
      const double first[] = {s.q, s.a, s.z}, pitch[] = {s.pitch, s.pitch2, s.pitch};
      for (int row = 0; row < 3; ++row) {
        for (size_t i = 0; i < kRows[row].size(); ++i) {
          const char16_t letter = kRows[row][i];
          SCOPED_TRACE(std::string(1, static_cast<char>(letter)));
          // At 320 points d, the third key of its row, is expected at x = 18 + 2 * 32 = 82 and y =
          // 64, plus 36 on the new-login pad.
          const CGRect rect = p.Key(letter);
          EXPECT_TRUE(
              Near(rect, CGRectMake(first[row] + i * pitch[row], t + s.y[row], s.key, s.height)))
              << "small letter's code in either mode";
        }
      }
      EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels<TypeParam>())
          << "small letters in either mode";

      // Listed in the order the pad adds its subviews, since the loop below compares by index.
      std::vector<std::pair<int64_t, CGRect>> buttons = {
          {1001, CGRectMake(s.shift, t + s.y[2], s.fat, s.height)},
          {1002, CGRectMake(s.del, t + s.y[2], s.fat, s.height)},
          {kNewLogin<TypeParam> ? 1011 : 1004,
           CGRectMake(s.left, t + s.y[3], s.leftWidth, s.height)},
          {1005, CGRectMake(s.space, t + s.y[3], s.spaceWidth, s.height)},
          {kNewLogin<TypeParam> ? 1012 : 1006,
           CGRectMake(s.right, t + s.y[3], s.leftWidth, s.height)},
      };
      if (kNewLogin<TypeParam>) {
        buttons.insert(buttons.begin(), {1006, CGRectMake(s.doneX, 0, s.doneWidth, s.strip)});
      }
      const std::vector<UIButton*> made = test::Buttons(*p.pad);
      ASSERT_EQ(made.size(), buttons.size());
      for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->tag(), buttons[i].first);
        EXPECT_TRUE(Near(made[i]->frame(), buttons[i].second)) << buttons[i].first;
      }
      // With the strip the done key comes first, which moves shift to index 1.
      EXPECT_EQ(p.pad->shiftBtn().get(), made[kNewLogin<TypeParam> ? 1 : 0]);
      EXPECT_EQ(p.pad->shiftBtn()->isSelected(), shift);
    }
  }
}

// Follows one session: a gives 10, then with shift on A, Z and M give 36, 61 and 48, and after the
// second press of shift m gives 22. Presses of shift itself send nothing.
TYPED_TEST(LetterPadTest, ShiftDeliversCapitalsUntilItIsPressedAgain) {
  Placed<TypeParam> p;
  p.Tap(u'a');
  p.Press(1001);
  EXPECT_TRUE(p.codes() == std::vector<int64_t>{10}) << "shift is the pad's own";
  p.finger.down(p.Centre(p.Key(u'a')));
  ASSERT_EQ(test::Bubbles(*p.pad).size(), 1u);
  EXPECT_EQ(test::Bubbles(*p.pad)[0].caption, u"A");
  p.finger.up();
  p.Tap(u'z');
  p.Tap(u'm');
  p.Press(1001);
  p.Tap(u'm');
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{10, 36, 61, 48, 22}));
  EXPECT_EQ(test::Buttons(*p.pad).size(), kNewLogin<TypeParam> ? 6u : 5u) << "one shift key";
  EXPECT_FALSE(p.pad->shiftBtn()->isSelected());
  EXPECT_FALSE(p.pad->isInShiftMode());
}

TYPED_TEST(LetterPadTest, TheShiftKeyShowsTheMode) {
  Placed<TypeParam> p;
  // This is the button that exists now; the next draw pass replaces it, so its state is read only
  // before that.
  UIButton* shift = p.pad->shiftBtn().get();
  p.Press(1001);
  EXPECT_TRUE(shift->isSelected()) << "at once, before the redraw";
  EXPECT_EQ(shift->currentImage(), uikit::UIImage::imageNamed(u"key_icon_shift_highlighted"));
  p.host.window->displayIfNeeded();
  EXPECT_NE(p.pad->shiftBtn().get(), shift) << "the redraw makes a new one";
  EXPECT_TRUE(p.pad->shiftBtn()->isSelected());

  // unShift resets the present key directly, so the checks need no draw pass in between.
  p.pad->unShift();
  EXPECT_FALSE(p.pad->isInShiftMode());
  EXPECT_FALSE(p.pad->shiftBtn()->isSelected());
  EXPECT_EQ(p.pad->shiftBtn()->currentImage(),
            uikit::UIImage::imageNamed(u"key_icon_shift_normal"));
  p.Tap(u'q');
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{26}));

  // Setting the flag alone waits for the next draw pass.
  p.pad->setIsInShiftMode(true);
  EXPECT_FALSE(p.pad->shiftBtn()->isSelected());
  // The pass makes a new shift key and selects it from the flag, which is how the setter's value
  // reaches the screen.
  p.Redraw();
  EXPECT_TRUE(p.pad->shiftBtn()->isSelected());
  p.Tap(u'q');
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{26, 52}));
  p.pad->setIsInShiftMode(false);
}

TYPED_TEST(LetterPadTest, ControlKeysHaveTheirFramesTitlesImagesAndFonts) {
  Placed<TypeParam> p(320);
  const double t = kNewLogin<TypeParam> ? 36 : 0;
  const UIColor white = UIColor::whiteColor(), black = UIColor::blackColor();
  const UIFont font = UIFont::systemFontOfSize(18);
  const auto up = uikit::UIControlEventTouchUpInside;
  const std::u16string blue = u"key_fat_bg_blue";
  // Pictures and title colours are listed for the normal, highlighted and selected states. A state
  // that the look leaves out falls back to the normal one, as the space key's ground does when
  // selected.
  std::vector<test::KeyLook> looks = {
      {1001,
       CGRectMake(2.5, t + 116, 38, 40),
       std::nullopt,
       u"Shift",
       {blue, blue, blue},
       {u"key_icon_shift_normal", u"key_icon_shift_highlighted", u"key_icon_shift_highlighted"},
       {white, white, white},
       UIFont::systemFontOfSize(15),
       up},
      {1002,
       CGRectMake(279.5, t + 116, 38, 40),
       std::nullopt,
       test::kDelete,
       {blue, blue, blue},
       {u"key_backspace_normal", u"key_backspace_pressed", u"key_backspace_normal"},
       {white, white, white},
       UIFont::boldSystemFontOfSize(20),
       up},
      {1005,
       CGRectMake(82, t + 168, 156, 40),
       test::kSpace,
       test::kSpace,
       {u"key_space_normal", u"key_space_pressed", u"key_space_normal"},
       {u"", u"", u""},
       {white, black, black},
       font,
       up},
  };
  const std::u16string mood[] = {u"key_mood_normal", u"key_mood_pressed", u"key_mood_normal"};
  if (kNewLogin<TypeParam>) {
    looks.push_back({1011,
                     CGRectMake(2, t + 168, 76, 40),
                     u"123",
                     test::kDigitsLabel,
                     {mood[0], mood[1], mood[2]},
                     {u"", u"", u""},
                     {white, black, black},
                     font,
                     up});
    looks.push_back({1012,
                     CGRectMake(242, t + 168, 76, 40),
                     u"#+=",
                     u"#+=",
                     {mood[0], mood[1], mood[2]},
                     {u"", u"", u""},
                     {white, black, black},
                     UIFont::boldSystemFontOfSize(18),
                     up});
    // Its y is 0 and not moved by t, as the done key lies in the strip itself.
    looks.push_back({1006,
                     CGRectMake(256, 0, 64, 36),
                     test::kDoneOuter,
                     test::kDoneOuter,
                     {u"", u"key_num_column_1_last_row_pressed", u""},
                     {u"", u"", u""},
                     {white, white, white},
                     UIFont::systemFontOfSize(17),
                     up});
  } else {
    looks.push_back({1004,
                     CGRectMake(2, 168, 76, 40),
                     u"#+123",
                     test::kSymbolsLabel,
                     {mood[0], mood[1], mood[2]},
                     {u"", u"", u""},
                     {white, black, black},
                     font,
                     up});
    // This done key fires on touch down, unlike the other keys, which wait for the touch to end
    // inside.
    looks.push_back({1006,
                     CGRectMake(242, 168, 76, 40),
                     test::kDone,
                     test::kDone,
                     {mood[0], mood[1], mood[2]},
                     {u"", u"", u""},
                     {white, white, white},
                     UIFont::boldSystemFontOfSize(18),
                     uikit::UIControlEventTouchDown});
  }
  for (const test::KeyLook& look : looks) {
    test::ExpectLook(test::ButtonTagged(*p.pad, look.tag), look);
  }
}

TYPED_TEST(LetterPadTest, ControlKeysReachTheContainer) {
  Placed<TypeParam> p;
  const int64_t done = 1006;
  // Touches the key without lifting, which tells the two done keys apart: one sends at once, the
  // other on the lift. After up() either has sent its code exactly once, so the expected list
  // starts with it in both cases.
  p.finger.down(p.Centre(test::ButtonTagged(*p.pad, done)->frame()));
  EXPECT_EQ(p.codes().size(), kNewLogin<TypeParam> ? 0u : 1u)
      << "the standard pad's done key acts when touched";
  p.finger.up();
  std::vector<int64_t> tags = {1002, 1005};
  tags.push_back(kNewLogin<TypeParam> ? 1011 : 1004);
  if (kNewLogin<TypeParam>) tags.push_back(1012);
  std::vector<int64_t> expected = {done};
  for (const int64_t tag : tags) {
    p.Press(tag);
    expected.push_back(tag);
  }
  EXPECT_EQ(p.codes(), expected);
}

TYPED_TEST(LetterPadTest, PreviewStylesByTheKeysPlace) {
  Placed<TypeParam> p(320);
  struct Case {
    char16_t letter;
    bool shift;
    std::u16string caption;
    int32_t style;
  };
  // The ends of the first row have styles of their own, 2 for q and 0 for p, in both modes; the
  // other letters tried here use 1.
  const Case cases[] = {
      {u'q', false, u"q", 2}, {u'p', false, u"p", 0}, {u'w', false, u"w", 1},
      {u'a', false, u"a", 1}, {u'm', false, u"m", 1}, {u'q', true, u"Q", 2},
      {u'p', true, u"P", 0},  {u'l', true, u"L", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.caption[0])));
    // Shift toggles, so it is pressed only when the case wants the other mode.
    if (p.pad->isInShiftMode() != c.shift) p.Press(1001);
    // A change of mode leaves a draw pass pending; it has to run before the key is read and
    // touched.
    p.host.window->displayIfNeeded();
    const CGRect key = p.Key(c.letter);
    ASSERT_EQ(key.size.height, 40) << "its preview, 143 high, then stands 51.5 above its middle";
    p.finger.down(p.Centre(key));
    ASSERT_NO_FATAL_FAILURE(test::ExpectBubbleOver(*p.pad, key, c.caption, c.style));
    p.finger.up();
  }
  if (!kNewLogin<TypeParam>) {
    p.finger.down(p.Centre(p.Key(u'q')));
    EXPECT_EQ(test::Bubbles(*p.pad)[0].centre.y, -17.5) << "over a key 40 high centred at 32";
    p.finger.up();
  }
  p.Press(1001);
}

TYPED_TEST(LetterPadTest, OnlyLetterCodesGetAPreviewAndReachTheContainer) {
  Placed<TypeParam> p(320);
  const CGRect key = p.Key(u'q');
  // 9 and 63 lie just outside the accepted range of 10 to 62, 0 is the result of a touch on no
  // key, and 1002 is the delete button's tag.
  for (const int64_t code : {9, 63, 0, 1002}) {
    // Puts up a bubble first, so that the empty list below shows that a refused code still removes
    // the old preview.
    p.pad->keyDown(26, key);
    p.pad->keyDown(code, key);
    EXPECT_TRUE(test::Bubbles(*p.pad).empty()) << code;
    p.pad->layerKeyPressed(code);
  }
  p.pad->keyDown(62, key);
  ASSERT_EQ(test::Bubbles(*p.pad).size(), 1u);
  EXPECT_EQ(test::Bubbles(*p.pad)[0].caption, u"[");
  p.pad->layerKeyPressed(62);
  p.pad->layerKeyPressed(10);
  EXPECT_TRUE(test::Bubbles(*p.pad).empty());
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{62, 10}));
}

TYPED_TEST(LetterPadTest, HitTestEdges) {
  Placed<TypeParam> p(320);
  // At 320 points w covers x from 34 up to but not including 62, and on the standard pad y
  // likewise from 12 to 52. The next key starts at 66 and the next row at 64, so a touch on the
  // far edges falls in a gap.
  const CGRect key = p.Key(u'w');
  CGRect found = uikit::CGRectZero;
  EXPECT_EQ(p.pad->retriveTagByPoint(key.origin, &found), 32) << "the left and top edges";
  EXPECT_EQ(found, key);
  found = uikit::CGRectZero;
  EXPECT_EQ(p.pad->retriveTagByPoint(
                uikit::CGPointMake(key.origin.x + key.size.width, key.origin.y + 5), &found),
            0)
      << "the right edge is outside";
  EXPECT_EQ(p.pad->retriveTagByPoint(
                uikit::CGPointMake(key.origin.x + 5, key.origin.y + key.size.height), &found),
            0);
  // A miss leaves the caller's rectangle alone.
  EXPECT_EQ(found, uikit::CGRectZero);
}

TYPED_TEST(LetterPadTest, FiveDrawPassesHoldEachKeyOnce) {
  Placed<TypeParam> p(414);
  for (int pass = 0; pass < 4; ++pass) p.Redraw();
  EXPECT_EQ(p.pad->rectToTag().size(), 26u);
  const size_t buttons = kNewLogin<TypeParam> ? 6 : 5;
  EXPECT_EQ(test::Buttons(*p.pad).size(), buttons);
  EXPECT_EQ(p.pad->accessibilityElementCount(), static_cast<int64_t>(26 + buttons));
  EXPECT_EQ(test::AccessibilityLabels(*p.pad), ExpectedLabels<TypeParam>());
  const AccessibilityElements& elements = p.pad->accessibilityElements();
  const CGRect pad = p.pad->frame();
  for (size_t i = 0; i < elements.size(); ++i) {
    const CGRect rect = elements[i]->rect();
    // The first 26 elements follow the map's order and the rest follow the buttons as they were
    // added, so index 26 is the first button.
    const CGRect expected = i < 26
                                ? std::next(p.pad->rectToTag().begin(), static_cast<long>(i))->first
                                : test::Buttons(*p.pad)[i - 26]->frame();
    EXPECT_EQ(rect, expected) << i;
    EXPECT_EQ(elements[i]->accessibilityTraits(), uikit::UIAccessibilityTraitButton);
    // Accessibility frames are in screen coordinates, so the pad's origin is added to the key's
    // place within it.
    EXPECT_TRUE(
        test::RectNear(elements[i]->accessibilityFrame(),
                       CGRectMake(pad.origin.x + rect.origin.x, pad.origin.y + rect.origin.y,
                                  rect.size.width, rect.size.height)));
  }
  EXPECT_EQ(p.pad->accessibilityElementAtIndex(static_cast<int64_t>(26 + buttons)), nullptr);
  EXPECT_EQ(p.pad->indexOfAccessibilityElement(elements[3].get()), 3);
}

TYPED_TEST(LetterPadTest, ADrawPassOnAnotherScreenWidthKeepsNoOldKeys) {
  Placed<TypeParam> p(375);
  // Only the screen changes, not the pad's frame: the layout takes its width from the screen at
  // each pass. The old rectangles differ from the new ones, so without clearing, the map would
  // hold more than 26 entries.
  uikit::UIScreen::mainScreen().setBounds(CGRectMake(0, 0, 320, 568));
  p.Redraw();
  const RectToTag& map = p.pad->rectToTag();
  ASSERT_EQ(map.size(), 26u);
  const double t = kNewLogin<TypeParam> ? 36 : 0;
  EXPECT_EQ(p.Key(u'q'), CGRectMake(2, t + 12, 28, 40));
  // m is the seventh key of its row: 50 + 6 * 32 = 242.
  EXPECT_EQ(p.Key(u'm'), CGRectMake(242, t + 116, 28, 40));
  CGRect found = uikit::CGRectZero;
  // At 375 points p reached from x = 339 to 373; at 320 points the row ends at 318.
  EXPECT_EQ(p.pad->retriveTagByPoint(uikit::CGPointMake(340, t + 20), &found), 0)
      << "where 375 points had a key";
}

}  // namespace
}  // namespace tastra
