// Touches on the keys that the letter and symbol pads draw themselves,
// through the touch layer, on all four pads alike.
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/drawn_key_pad.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/uikit/screen.h"

namespace tastra {
namespace {

using uikit::CGPoint;
using uikit::CGRect;
using uikit::CGRectMake;

// Each drawn key with the code a tap on it delivers.
using Keys = std::vector<std::pair<CGRect, int64_t>>;

// Takes 255 off a larger tag, so 256 is expected as 1, while 255 itself stays as it is. Keys and
// values are parallel lists: the same index gives a tag and its rectangle.
Keys KeysOf(const SymbolPad& pad) {
  Keys keys;
  const InnerMultimap& map = *pad.tagToRect();
  for (size_t i = 0; i < map.keys().size(); ++i) {
    const int64_t tag = map.keys()[i];
    keys.emplace_back(map.values()[i], tag > 255 ? tag - 255 : tag);
  }
  return keys;
}

// The shift is read when the list is made, so a list taken earlier does not follow a later change
// of mode.
Keys KeysOf(const LetterPad& pad) {
  Keys keys;
  for (const auto& [rect, code] : pad.rectToTag()) {
    keys.emplace_back(rect, pad.isInShiftMode() ? code + 26 : code);
  }
  return keys;
}

// A pad on show together with its finger and the codes it delivered, plus lookups in the terms of
// these tests. The base depends on the template parameter, so its members need "this->".
template <class Pad>
struct Placed : test::PlacedPad<Pad> {
  using test::PlacedPad<Pad>::PlacedPad;
  Keys keys() const { return KeysOf(*this->pad); }
  // The middle of the gap between the first two keys of the first row.
  CGPoint Gap() const {
    // Takes the first two keys to be neighbours in a row: if one ends at 29 and the next starts at
    // 35, the point lies at 32, at half the height of the first.
    const Keys k = keys();
    const CGRect& a = k[0].first;
    const CGRect& b = k[1].first;
    return this->At((a.origin.x + a.size.width + b.origin.x) / 2, a.origin.y + a.size.height / 2);
  }
  size_t bubbles() const { return test::Bubbles(*this->pad).size(); }
};

// Another pad of a class in a window of its own, delivering to `container`.
template <class Pad>
struct Elsewhere {
  // The finger is built from the window, so the window has to stay declared before it.
  explicit Elsewhere(const std::shared_ptr<IKeyboardContainer>& container)
      : window(std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds())),
        pad(test::MakePad<Pad>(test::PadFrame(375, test::kBelowStrip<Pad>))),
        finger(window) {
    window->makeKeyAndVisible();
    // Sharing the container puts the codes of several pads into one list, in the order of the
    // taps.
    pad->setParentContainerView(container);
    window->addSubview(pad);
    // Runs the first draw pass; before it the pad has no keys, and TapKey would have nothing to
    // index.
    window->displayIfNeeded();
  }
  void TapKey(size_t n) {
    const CGRect r = KeysOf(*pad)[n].first;
    // Converting to no view gives window coordinates, in which the finger works.
    finger.tap(pad->convertPointToView(
        uikit::CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2),
        nullptr));
  }
  std::shared_ptr<uikit::UIWindow> window;
  std::shared_ptr<Pad> pad;
  uikit::Finger finger;
};

// The tests typed on this fixture run once for each of the four pad classes.
template <class Pad>
class DrawnKeyPadTest : public testing::Test {};

using PadClasses = testing::Types<SKeyboardSymbolsView, PKeyboardSymbolsView,
                                  SKeyboardCharacterView, PKeyboardCharactersView>;
TYPED_TEST_SUITE(DrawnKeyPadTest, PadClasses, );  // default names

TYPED_TEST(DrawnKeyPadTest, TappingEveryDrawnKeyDeliversItsCode) {
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    Placed<TypeParam> p(width);
    const Keys keys = p.keys();
    // Without a lower bound, a pad that drew no keys would pass the loop below unnoticed.
    ASSERT_GE(keys.size(), 25u);
    std::vector<int64_t> expected;
    for (const auto& [rect, code] : keys) {
      p.finger.tap(p.Centre(rect));
      expected.push_back(code);
      EXPECT_EQ(p.bubbles(), 0u) << "the bubble goes when the finger is lifted";
    }
    // Comparing the whole list at the end also catches codes sent twice or in another order.
    EXPECT_EQ(p.codes(), expected);
  }
}

TYPED_TEST(DrawnKeyPadTest, TheKeyUnderTheFingerWhenItIsLiftedIsDelivered) {
  Placed<TypeParam> p;
  const Keys keys = p.keys();
  p.finger.down(p.Centre(keys[0].first));
  EXPECT_EQ(p.bubbles(), 1u);
  // Key 2 comes twice in order to cover a move that stays on the same key, which must not add a
  // second bubble.
  for (const size_t k : {1, 2, 2, 3}) {
    p.finger.move(p.Centre(keys[k].first));
    const std::vector<test::Bubble> bubbles = test::Bubbles(*p.pad);
    ASSERT_EQ(bubbles.size(), 1u) << "one bubble at a time";
    // Keys 1 to 3 of the first row have their bubbles centred over them.
    EXPECT_DOUBLE_EQ(bubbles[0].centre.x, keys[k].first.origin.x + keys[k].first.size.width / 2)
        << "the bubble follows the finger to key " << k;
  }
  p.finger.up();
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{keys[3].second})) << "once, the last key";
  EXPECT_EQ(p.bubbles(), 0u);
}

TYPED_TEST(DrawnKeyPadTest, ATouchThatWasOnNoKeyDeliversNothing) {
  Placed<TypeParam> p;
  const Keys keys = p.keys();
  CGRect none = uikit::CGRectZero;
  const CGPoint gap = p.Gap();
  // Makes sure that the point really misses the keys; otherwise the cases below would show
  // nothing.
  ASSERT_EQ(p.pad->retriveTagByPoint(p.pad->convertPointFromView(gap, nullptr), &none), 0);
  EXPECT_EQ(none, uikit::CGRectZero) << "a miss leaves the rectangle as it was";

  // On a key, through a gap, back onto a key.
  p.finger.down(p.Centre(keys[0].first));
  // A miss returns from FollowTouch before keyDown, so the bubble already showing is not touched.
  p.finger.move(gap);
  EXPECT_EQ(p.bubbles(), 1u) << "the bubble stays on the last key";
  p.finger.move(p.Centre(keys[1].first));
  EXPECT_EQ(p.bubbles(), 1u);
  p.finger.up();
  // Beginning in a gap, lifted on a key.
  p.finger.down(gap);
  EXPECT_EQ(p.bubbles(), 0u);
  // The touch is already marked as ignored, yet keyDown still runs for the key, so a visible
  // bubble does not promise a code.
  p.finger.move(p.Centre(keys[2].first));
  EXPECT_EQ(p.bubbles(), 1u) << "a key's bubble shows all the same";
  p.finger.up();
  // On a key, lifted outside the pad (above it).
  p.finger.down(p.Centre(keys[3].first));
  // The touch still belongs to the pad on which it began, so the pad learns of the move above its
  // edge and counts it as a miss.
  p.finger.move(p.At(10, -20));
  p.finger.up();
  EXPECT_TRUE(p.codes().empty());
  EXPECT_EQ(p.bubbles(), 0u);

  // The lifts above used up the ignore mark, so this tap counts again.
  p.finger.tap(p.Centre(keys[4].first));
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{keys[4].second})) << "the next tap works";
}

TYPED_TEST(DrawnKeyPadTest, ACancelledTouchDeliversNothingAndLeavesNothing) {
  Placed<TypeParam> p;
  const Keys keys = p.keys();
  p.finger.down(p.Centre(keys[0].first));
  EXPECT_EQ(p.bubbles(), 1u);
  p.finger.cancel();
  EXPECT_EQ(p.bubbles(), 0u);
  // Sets the ignore mark and then shows a bubble, so that the cancel has both to clear; a mark
  // left over would swallow the tap at the end.
  p.finger.down(p.Gap());
  p.finger.move(p.Centre(keys[1].first));
  p.finger.cancel();
  EXPECT_EQ(p.bubbles(), 0u);
  EXPECT_TRUE(p.codes().empty());
  p.finger.tap(p.Centre(keys[2].first));
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{keys[2].second}))
      << "a cancelled touch on no key leaves the next tap alone";
}

TYPED_TEST(DrawnKeyPadTest, TrackingStateIsSharedByThePadsOfAClass) {
  Placed<TypeParam> p;
  Elsewhere<TypeParam> other(p.container);
  // This finger stays down, so the mark it set is still there when the other pad is tapped.
  p.finger.down(p.Gap());
  other.TapKey(0);
  EXPECT_TRUE(p.codes().empty()) << "the touch on no key makes the class ignore the next end";
  // The first tap's end consumed the mark, so the same tap now gets through.
  other.TapKey(0);
  EXPECT_EQ(p.codes().size(), 1u);
  // Ends the first pad's touch and clears the shared state before the second half.
  p.finger.cancel();

  p.finger.down(p.Gap());
  p.finger.cancel();
  other.TapKey(1);
  // One code from the first half and one from the tap after the cancel.
  EXPECT_EQ(p.codes().size(), 2u) << "cancelling clears the state of every pad of the class";
}

TYPED_TEST(DrawnKeyPadTest, WithoutAContainerTheBubbleStillGoes) {
  Placed<TypeParam> p;
  // With no container the code is dropped, but the preview must still be removed.
  p.pad->setParentContainerView(nullptr);
  p.finger.down(p.Centre(p.keys()[0].first));
  p.finger.up();
  EXPECT_EQ(p.bubbles(), 0u);
  auto gone = std::make_shared<test::RecordingContainer>();
  p.pad->setParentContainerView(gone);
  // Releases the last outside owner: if the pad held the container strongly, parentContainerView
  // would still return it.
  gone.reset();
  EXPECT_EQ(p.pad->parentContainerView(), nullptr) << "the pad does not keep its container";
  p.finger.tap(p.Centre(p.keys()[0].first));
  EXPECT_TRUE(p.codes().empty());
}

// The pad is never put into a window, so it has not drawn and knows no key rectangles. No finger
// is needed: a tag of 0 is what KeyUnder takes for a miss.
TYPED_TEST(DrawnKeyPadTest, BeforeItsFirstDrawPassEveryTouchIsIgnored) {
  test::Host host(375, 2);
  auto container = std::make_shared<test::RecordingContainer>();
  auto pad = test::MakePad<TypeParam>(test::PadFrame(375, test::kBelowStrip<TypeParam>));
  pad->setParentContainerView(container);
  EXPECT_TRUE(KeysOf(*pad).empty());
  CGRect rect = uikit::CGRectZero;
  EXPECT_EQ(pad->retriveTagByPoint(uikit::CGPointMake(20, 60), &rect), 0);
  EXPECT_EQ(pad->accessibilityElementCount(), 0);
}

// Each class keeps its own state: a touch on no key of a pad of one class
// does not swallow a tap on a pad of another.
TEST(DrawnKeyPadTest, EachClassHasItsOwnTrackingState) {
  Placed<SKeyboardCharacterView> letters;
  Elsewhere<PKeyboardCharactersView> newLoginLetters(letters.container);
  Elsewhere<SKeyboardSymbolsView> symbols(letters.container);
  Elsewhere<PKeyboardSymbolsView> newLoginSymbols(letters.container);
  // Held in the gap during the three taps, so the mark of the letter pad's class is set all the
  // while.
  letters.finger.down(letters.Gap());
  newLoginLetters.TapKey(0);
  symbols.TapKey(0);
  newLoginSymbols.TapKey(0);
  // This lift uses up the mark and adds no code, so the list holds just the three taps.
  letters.finger.up();
  // "q"; "1" of number mode, sent as its tag 255; "!".
  EXPECT_EQ(letters.codes(), (std::vector<int64_t>{26, 255, 85}));

  // The same with a symbol pad holding the mark, tapped against the other symbol pad class.
  Placed<SKeyboardSymbolsView> p;
  Elsewhere<PKeyboardSymbolsView> other(p.container);
  p.finger.down(p.Gap());
  other.TapKey(1);
  p.finger.up();
  EXPECT_EQ(p.codes(), (std::vector<int64_t>{95}));  // "@"
}

}  // namespace
}  // namespace tastra
