// The keyboard container in a key window: which pad each show type and
// switch key shows, the history of shown pads and the back key, every
// control code, the character keys with and without a text field, the
// notifications, the background, and taps on its pads' keys.
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/pad_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace tastra {
namespace {

using uikit::CGRectMake;

// Codes are key positions, not character values: 0 types "1", 10 types "a", and a code raised by
// 255 types the same character, so 265 is "a" again.
constexpr int64_t kCodeOfA = 10;  // "a"
constexpr int64_t kCodeOfB = 11;  // "b"

// Records the container's two notifications, by name, with their objects.
class Notifications {
 public:
  // The null object filter accepts either notification from whichever sender, which is why tests
  // compare the object themselves. Only what is posted after construction is recorded, so tests
  // create this after their set-up typing. The callback captures this object's address, so it must
  // stay where it was made.
  Notifications() {
    for (const std::u16string& name :
         {qelKeyboardDidChangeCharactersNotification, qelKeyboardWillHideNotification}) {
      foundation::NotificationCenter::defaultCenter().addObserver(
          this, [this](const foundation::Notification& n) { seen.push_back(n); }, name, nullptr);
    }
  }
  // The default centre is shared by the whole process and outlives a test. Without the removal it
  // would keep a callback into a destroyed object, and a later test's key press would run it.
  ~Notifications() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const auto& n : seen) names.push_back(n.name);
    return names;
  }

  std::vector<foundation::Notification> seen;
};

const std::vector<std::u16string> kNone;
const std::vector<std::u16string> kChanged = {qelKeyboardDidChangeCharactersNotification};
const std::vector<std::u16string> kHide = {qelKeyboardWillHideNotification};

// A container as the bridge places it: at the bottom of a key window 375
// points wide, 252 points high.
struct Keyboard {
  // The view's bottom edge meets the screen's: for a width of 375 it starts at 667 - 252 = 415,
  // for 414 at 736 - 271 = 465. It has to be in the window for drawing and taps to reach it.
  explicit Keyboard(double width = 375)
      : host(width, 2),
        view(SKeyboardView::initWithFrame(
            CGRectMake(0, Screen(width) - Height(width), width, Height(width)))) {
    host.window->addSubview(view);
  }
  // A width other than 414 or 375 counts as a 568-point screen with the 252-point keyboard.
  static double Screen(double width) { return width == 414 ? 736 : width == 375 ? 667 : 568; }
  static double Height(double width) { return width == 414 ? 271 : 252; }

  // The key pads that show, bottom first.
  std::vector<IKeyboardView*> Shown() const {
    // Subviews are ordered from back to front, and the cast drops the background image. The plain
    // pointers serve for identity checks and own nothing.
    std::vector<IKeyboardView*> pads;
    for (const auto& v : view->subviews()) {
      if (auto* pad = dynamic_cast<IKeyboardView*>(v.get())) pads.push_back(pad);
    }
    return pads;
  }
  // Oldest entry first, so back() is the top of the stack. A pad pushed twice is listed twice.
  std::vector<IKeyboardView*> History() const {
    std::vector<IKeyboardView*> pads;
    for (const auto& pad : view->keyboardStack()->container()) pads.push_back(pad.get());
    return pads;
  }
  InputBuffer& Buffer() { return view->inputBuffer(); }
  std::u16string Typed() { return Buffer().plainTextWithArrayBuffer().value_or(u"<none>"); }

  // Members are built in declaration order, so the window exists before the view is made.
  test::Host host;
  std::shared_ptr<SKeyboardView> view;
};

TEST(SKeyboardViewTest, StartsEmptyWithItsBackgroundAndNoLimit) {
  Keyboard k;
  EXPECT_EQ(k.view->showType(), 0);
  EXPECT_FALSE(k.view->bClearBufferWhileDeleting());
  EXPECT_FALSE(k.Buffer().bNeedEncrypt());
  EXPECT_EQ(k.Buffer().count(), 0u);
  // No limit is expressed as the largest 64-bit value, since a limit of 0 stops typing altogether.
  EXPECT_EQ(k.Buffer().textMaxLength(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(k.view->relativeTfd(), nullptr);
  EXPECT_EQ(k.view->keyboardStack()->count(), 0);
  EXPECT_FALSE(k.view->clipsToBounds());

  // The background is the lowest subview, with the strip's decoration
  // centred in the strip and its line below it.
  auto* background = dynamic_cast<uikit::UIImageView*>(k.view->subviews().front().get());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->frame(), CGRectMake(0, 0, 375, 252));
  EXPECT_EQ(background->image(), uikit::UIImage::imageNamed(u"kb_bg1.png"));
  ASSERT_EQ(background->subviews().size(), 2u);
  auto* decoration = dynamic_cast<uikit::UIImageView*>(background->subviews()[0].get());
  auto* line = dynamic_cast<uikit::UIImageView*>(background->subviews()[1].get());
  ASSERT_TRUE(decoration && line);
  const uikit::CGSize decorationSize = uikit::UIImage::imageNamed(u"kb_bg2")->size();
  // 187.5 is half of the width 375 and 18 half of the 36-point strip. Taking off half the image
  // size turns that centre into the frame's origin.
  EXPECT_EQ(decoration->frame(),
            CGRectMake(187.5 - decorationSize.width / 2, 18 - decorationSize.height / 2,
                       decorationSize.width, decorationSize.height));
  EXPECT_EQ(line->frame(),
            CGRectMake(0, 36, 375, uikit::UIImage::imageNamed(u"kb_bg_line")->size().height));
}

TEST(SKeyboardViewTest, PadsReferBackAndHaveTheirKeyGrounds) {
  Keyboard k;
  // Converting the pads to their common interface lets one loop check them all; the index i in a
  // failure message is the position in this list.
  const std::vector<std::shared_ptr<IKeyboardView>> pads = {k.view->charactersView(),
                                                            k.view->numbersView(),
                                                            k.view->symbolsView(),
                                                            k.view->numbersViewWithMoney(),
                                                            k.view->numbersViewWithIdentity(),
                                                            k.view->numbersViewWithAccount(),
                                                            k.view->numbersViewWithNewLogin(),
                                                            k.view->charactersViewWithNewLogin(),
                                                            k.view->symbolsViewWithNewLogin()};
  for (size_t i = 0; i < pads.size(); ++i) {
    ASSERT_NE(pads[i], nullptr) << i;
    // Made inside a drawing context, so their off-screen key grounds exist.
    EXPECT_NE(pads[i]->normalKeyLayer(), nullptr) << i;
    EXPECT_NE(pads[i]->fatNormalKeyLayer(), nullptr) << i;
  }
  // The view is converted to the container interface once, so that each check below compares two
  // pointers of the same type.
  const std::shared_ptr<IKeyboardContainer> container = k.view;
  EXPECT_EQ(k.view->charactersView()->parentContainerView(), container);
  EXPECT_EQ(k.view->numbersView()->parentContainerView(), container);
  EXPECT_EQ(k.view->symbolsView()->parentContainerView(), container);
  EXPECT_EQ(k.view->numbersViewWithMoney()->parentContainerView(), container);
  EXPECT_EQ(k.view->numbersViewWithIdentity()->parentContainerView(), container);
  EXPECT_EQ(k.view->numbersViewWithAccount()->parentContainerView(), container);
  EXPECT_EQ(k.view->numbersViewWithNewLogin()->parentContainerView(), container);
  EXPECT_EQ(k.view->charactersViewWithNewLogin()->parentContainerView(), container);
  EXPECT_EQ(k.view->symbolsViewWithNewLogin()->parentContainerView(), container);
  // These four pads report the same number as the show type that brings them up, 3 to 6.
  EXPECT_EQ(k.view->numbersViewWithMoney()->keyboardType(), 3);
  EXPECT_EQ(k.view->numbersViewWithIdentity()->keyboardType(), 4);
  EXPECT_EQ(k.view->numbersViewWithAccount()->keyboardType(), 5);
  EXPECT_EQ(k.view->numbersViewWithNewLogin()->keyboardType(), 6);

  // The standard letter pad shows until a show type is set, outside the
  // history.
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->charactersView().get()});
  EXPECT_TRUE(k.History().empty());
}

TEST(SKeyboardViewTest, TheLargestPhonesHaveAHigherStrip) {
  Keyboard k(414);
  k.view->setShowType(1);
  // With the strip at 45 points instead of 36, a pad below it gets 271 - 45 = 226 points. The
  // money pad covers the strip too and takes the full 271.
  EXPECT_EQ(k.view->numbersView()->frame(), CGRectMake(0, 45, 414, 226));
  EXPECT_EQ(k.view->numbersViewWithMoney()->frame(), CGRectMake(0, 0, 414, 271));
  auto* background = k.view->subviews().front().get();
  // The decoration's centre is a whole 22 here, not 45 / 2 = 22.5.
  EXPECT_EQ(background->subviews()[0]->center().y, 22);
  EXPECT_EQ(background->subviews()[1]->frame().origin.y, 45);
}

TEST(SKeyboardViewTest, EachShowTypeShowsItsPad) {
  Keyboard k;
  struct Case {
    int32_t showType;
    std::shared_ptr<IKeyboardView> pad;
    uikit::CGRect frame;
  };
  // Show types 0 to 2 leave the 36-point strip free, 252 - 36 = 216 points high, while 3 to 8
  // cover the whole keyboard. Values outside 0 to 8 fall back to the letter pad, which the rows
  // with -1, 9 and the two integer limits check.
  const uikit::CGRect belowStrip = CGRectMake(0, 36, 375, 216), whole = CGRectMake(0, 0, 375, 252);
  const std::shared_ptr<IKeyboardView> letters = k.view->charactersView();
  // Each letter pad row follows another pad, so that it has to be shown.
  const Case cases[] = {
      {1, k.view->numbersView(), belowStrip},           {0, letters, belowStrip},
      {3, k.view->numbersViewWithMoney(), whole},       {9, letters, belowStrip},
      {4, k.view->numbersViewWithIdentity(), whole},    {-1, letters, belowStrip},
      {5, k.view->numbersViewWithAccount(), whole},     {INT32_MIN, letters, belowStrip},
      {6, k.view->numbersViewWithNewLogin(), whole},    {INT32_MAX, letters, belowStrip},
      {7, k.view->charactersViewWithNewLogin(), whole}, {2, k.view->symbolsView(), belowStrip},
      {8, k.view->symbolsViewWithNewLogin(), whole},
  };
  // One container runs through all rows, so the history grows by one entry a row and is never
  // reset.
  size_t pushed = 0;
  for (const Case& c : cases) {
    // Cleared before each row, so that a true value afterwards can only come from this row's show
    // type.
    k.view->symbolsView()->setIsInnerNumberMode(false);
    k.view->setShowType(c.showType);
    ++pushed;
    // The value is kept as it was given, even where it falls back to the letter pad.
    EXPECT_EQ(k.view->showType(), c.showType);
    EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{c.pad.get()}) << c.showType;
    EXPECT_EQ(k.view->subviews().back(), c.pad) << "on top";
    EXPECT_EQ(c.pad->frame(), c.frame);
    EXPECT_EQ(k.view->keyboardStack()->topObject(), c.pad);
    EXPECT_EQ(k.view->keyboardStack()->count(), static_cast<int64_t>(pushed));
    EXPECT_EQ(k.view->symbolsView()->isInnerNumberMode(), c.showType == 2) << c.showType;
  }
}

TEST(SKeyboardViewTest, ShowTypeTwoTurnsNumberModeOn) {
  Keyboard k;
  k.view->symbolsView()->setIsInnerNumberMode(false);
  // Show type 8 also brings up a symbol pad, but a different one, and must leave the standard
  // pad's mode alone.
  k.view->setShowType(8);
  EXPECT_FALSE(k.view->symbolsView()->isInnerNumberMode()) << "only show type 2 sets it";
  k.view->setShowType(2);
  EXPECT_TRUE(k.view->symbolsView()->isInnerNumberMode());
  // The symbols key keeps the mode the pad has.
  k.view->symbolsView()->setIsInnerNumberMode(false);
  // Going to the letters first matters: the symbols key does nothing while its pad is on top, so
  // the check would otherwise pass without a switch.
  k.view->keyboardKeyPressed(1008);
  k.view->keyboardKeyPressed(1004);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->symbolsView().get()});
  EXPECT_FALSE(k.view->symbolsView()->isInnerNumberMode());
}

TEST(SKeyboardViewTest, TheSameShowTypeTwiceStandsTwiceInTheHistory) {
  Keyboard k;
  k.view->setShowType(3);
  // Setting a show type pushes without comparing it to the top, unlike a switch key, which skips a
  // pad that is on top already.
  k.view->setShowType(3);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->numbersViewWithMoney().get()});
  EXPECT_EQ(k.History(), (std::vector<IKeyboardView*>{k.view->numbersViewWithMoney().get(),
                                                      k.view->numbersViewWithMoney().get()}));
}

TEST(SKeyboardViewTest, SwitchKeysShowTheirPadUnlessItShowsAlready) {
  Keyboard k;
  IKeyboardView* letters = k.view->charactersView().get();
  IKeyboardView* numbers = k.view->numbersView().get();
  IKeyboardView* symbols = k.view->symbolsView().get();
  IKeyboardView* money = k.view->numbersViewWithMoney().get();
  IKeyboardView* newLetters = k.view->charactersViewWithNewLogin().get();
  IKeyboardView* newNumbers = k.view->numbersViewWithNewLogin().get();
  IKeyboardView* newSymbols = k.view->symbolsViewWithNewLogin().get();
  // The rows run in order on one container, so each history builds on the row before.
  struct Step {
    int64_t code;
    IKeyboardView* shown;
    std::vector<IKeyboardView*> history;
  };
  // Puts the letter pad into the history, so that the first row finds it on top and pushes
  // nothing.
  k.view->setShowType(0);
  // Only the top entry is compared. The letters key in the sixth row therefore pushes the letter
  // pad a second time, although it already lies at the bottom of the history.
  const Step steps[] = {
      {1008, letters, {letters}},  // shows already: nothing pushed
      {1003, numbers, {letters, numbers}},
      {1003, numbers, {letters, numbers}},
      {1004, symbols, {letters, numbers, symbols}},
      {1004, symbols, {letters, numbers, symbols}},
      {1008, letters, {letters, numbers, symbols, letters}},
      {1011, newNumbers, {letters, numbers, symbols, letters, newNumbers}},
      {1012, newSymbols, {letters, numbers, symbols, letters, newNumbers, newSymbols}},
      {1010, newLetters, {letters, numbers, symbols, letters, newNumbers, newSymbols, newLetters}},
      {1010, newLetters, {letters, numbers, symbols, letters, newNumbers, newSymbols, newLetters}},
  };
  // Switching pads is not input, so neither notification may be posted in the loop.
  Notifications notes;
  for (const Step& s : steps) {
    k.view->keyboardKeyPressed(s.code);
    EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{s.shown}) << s.code;
    EXPECT_EQ(k.History(), s.history) << s.code;
  }
  EXPECT_TRUE(notes.seen.empty());

  // A switch takes away the history's top pad, not whatever shows: a pad
  // shown by a show type is the top too.
  k.view->setShowType(3);
  k.view->keyboardKeyPressed(1003);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{numbers});
  EXPECT_EQ(k.History().back(), numbers);
  // The money pad is no longer shown but stays in the history right under the number pad, where
  // the back key can find it.
  EXPECT_EQ(k.History()[k.History().size() - 2], money);
}

TEST(SKeyboardViewTest, TheNewLoginLettersKeyEndsShiftModeAndRedraws) {
  Keyboard k;
  const std::shared_ptr<PKeyboardCharactersView>& pad = k.view->charactersViewWithNewLogin();
  // Starting from another pad makes the 1010 key perform a real switch.
  k.view->setShowType(8);
  pad->setIsInShiftMode(true);
  // Both letter pads are put in shift mode, so the test can tell which of them the key resets.
  k.view->charactersView()->setIsInShiftMode(true);
  k.host.window->displayIfNeeded();
  k.view->keyboardKeyPressed(1010);
  EXPECT_FALSE(pad->isInShiftMode());
  EXPECT_TRUE(k.view->charactersView()->isInShiftMode()) << "the standard pad keeps its mode";
  // The draw pass that was asked for makes the pad's buttons anew.
  const std::shared_ptr<uikit::UIButton> before = pad->shiftBtn();
  k.host.window->displayIfNeeded();
  EXPECT_NE(pad->shiftBtn(), before);

  // unShift ends the standard pad's shift mode only.
  pad->setIsInShiftMode(true);
  k.view->unShift();
  EXPECT_FALSE(k.view->charactersView()->isInShiftMode());
  EXPECT_TRUE(pad->isInShiftMode());
}

// Back pops the top and shows the entry below it: letters, numbers becomes letters, then nothing.
TEST(SKeyboardViewTest, BackShowsThePreviousPad) {
  Keyboard k;
  IKeyboardView* letters = k.view->charactersView().get();
  k.view->setShowType(0);
  k.view->keyboardKeyPressed(1003);
  k.view->keyboardKeyPressed(1007);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{letters});
  EXPECT_EQ(k.History(), std::vector<IKeyboardView*>{letters});
  EXPECT_EQ(k.view->keyboardStack()->count(), 1);
  k.view->keyboardKeyPressed(1007);
  EXPECT_TRUE(k.Shown().empty()) << "no pad left to show";
  EXPECT_EQ(k.view->keyboardStack()->count(), 0);
  // Back on an empty history must be harmless.
  k.view->keyboardKeyPressed(1007);
  EXPECT_TRUE(k.Shown().empty());
}

TEST(SKeyboardViewTest, BackTakesEveryCopyOfThePadAtOnce) {
  Keyboard k;
  IKeyboardView* numbers = k.view->numbersView().get();
  // These steps build the history letters, numbers, letters. Back removes the letter pad from the
  // top and from the bottom as well, so one press shortens the history from three entries to one.
  k.view->setShowType(0);
  k.view->keyboardKeyPressed(1003);
  k.view->keyboardKeyPressed(1008);
  k.view->keyboardKeyPressed(1007);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{numbers});
  EXPECT_EQ(k.History(), std::vector<IKeyboardView*>{numbers});
}

TEST(SKeyboardViewTest, CharacterKeysTypeAndPostTheChange) {
  Keyboard k;
  Notifications notes;
  struct Case {
    int64_t code;
    std::u16string typed;
  };
  // The typed text accumulates from row to row. 255 and 265 are codes 0 and 10 with the offset of
  // 255 added, so they repeat "1" and "a"; 78 types the euro sign.
  const Case cases[] = {
      {kCodeOfA, u"a"}, {0, u"a1"}, {255, u"a11"}, {265, u"a11a"}, {78, u"a11a\u20AC"}};
  for (const Case& c : cases) {
    k.view->keyboardKeyPressed(c.code);
    EXPECT_EQ(k.Typed(), c.typed) << c.code;
  }
  ASSERT_EQ(notes.seen.size(), 5u);
  for (const auto& n : notes.seen) {
    EXPECT_EQ(n.name, qelKeyboardDidChangeCharactersNotification);
    // The notification carries no text, only the container as its object.
    EXPECT_EQ(n.object, k.view.get());
    EXPECT_FALSE(n.userInfo.has_value());
  }
}

TEST(SKeyboardViewTest, CodesOfNoCharacterAndTheSpaceAndModeKeysDoNothing) {
  Keyboard k;
  // A pad, a history entry and one typed character are put in place first, so that a change to any
  // of them would be noticed.
  k.view->setShowType(1);
  k.view->keyboardKeyPressed(kCodeOfA);
  Notifications notes;
  // 97 and 352 = 255 + 97 are the same empty position without and with the offset, and 254 lies
  // just below the offset. 1013 follows the last switch key, 1012, and -1 stands for negative
  // codes.
  for (int64_t code : {int64_t{1005}, int64_t{1009}, int64_t{1001}, int64_t{97}, int64_t{254},
                       int64_t{352}, int64_t{1013}, int64_t{-1}}) {
    k.view->keyboardKeyPressed(code);
    EXPECT_EQ(k.Typed(), u"a") << code;
  }
  EXPECT_TRUE(notes.seen.empty());
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->numbersView().get()});
  EXPECT_EQ(k.view->keyboardStack()->count(), 1);
}

TEST(SKeyboardViewTest, TheLengthLimitStopsCharacterKeysSilently) {
  struct Case {
    uint64_t limit;
    size_t keys;
    size_t entries;
  };
  // With limit 3 the fourth key adds nothing and posts nothing. Limit 0 refuses the very first
  // key, so it does not mean unlimited.
  for (const Case& c : {Case{3, 4, 3}, Case{0, 2, 0}}) {
    Keyboard k;
    k.Buffer().setTextMaxLength(c.limit);
    Notifications notes;
    for (size_t i = 0; i < c.keys; ++i) k.view->keyboardKeyPressed(kCodeOfA);
    EXPECT_EQ(k.Buffer().count(), c.entries) << c.limit;
    EXPECT_EQ(notes.seen.size(), c.entries) << "only the keys that typed posted";
  }
}

// Delete, by whether the buffer is emptied whole and whether a text field
// mirrors the input.
TEST(SKeyboardViewTest, DeleteCases) {
  struct Case {
    const char* name;
    bool clearFlag;
    bool textField;
    size_t before;  // entries typed first ("a" each)
    size_t after;
    std::vector<std::u16string> posted;
    bool flagAfter;
    std::u16string fieldAfter;
  };
  // A text field changes more than the notifications. Without one, delete on an empty buffer still
  // posts, and the clear flag stays on. With one, an empty buffer does nothing, and the clear flag
  // works once and is then turned off.
  const Case cases[] = {
      {"one entry", false, false, 2, 1, kChanged, false, u""},
      {"empty buffer posts all the same", false, false, 0, 0, kChanged, false, u""},
      {"clear flag empties silently, keeps the flag", true, false, 3, 0, kNone, true, u""},
      {"clear flag on an empty buffer", true, false, 0, 0, kNone, true, u""},
      {"field: one entry and one character", false, true, 2, 1, kNone, false, u"a"},
      {"field: empty buffer does nothing", false, true, 0, 0, kNone, false, u""},
      {"field: clear flag empties both, drops the flag", true, true, 3, 0, kNone, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k;
    // The field is attached before typing, so it holds the same characters as the buffer when
    // delete comes.
    if (c.textField) k.view->setRelativeTfd(std::make_shared<uikit::UITextField>());
    for (size_t i = 0; i < c.before; ++i) k.view->keyboardKeyPressed(kCodeOfA);
    // The flag and then the recorder are set after the typing, so that only the delete key's own
    // effects are compared.
    k.view->setBClearBufferWhileDeleting(c.clearFlag);
    Notifications notes;
    k.view->keyboardKeyPressed(1002);
    EXPECT_EQ(k.Buffer().count(), c.after);
    EXPECT_EQ(notes.Names(), c.posted);
    EXPECT_EQ(k.view->bClearBufferWhileDeleting(), c.flagAfter);
    // Rows without a field leave fieldAfter blank, and it is not compared.
    if (c.textField) {
      EXPECT_EQ(k.view->relativeTfd()->text(), c.fieldAfter);
    }
  }
}

TEST(SKeyboardViewTest, ClearFlagWithoutAFieldEmptiesAgainAndAgain) {
  Keyboard k;
  k.view->setBClearBufferWhileDeleting(true);
  // The second round shows that the flag survived the first: an ordinary delete would leave one of
  // the two entries.
  for (int round = 0; round < 2; ++round) {
    k.view->keyboardKeyPressed(kCodeOfA);
    k.view->keyboardKeyPressed(kCodeOfB);
    k.view->keyboardKeyPressed(1002);
    EXPECT_EQ(k.Buffer().count(), 0u) << round;
  }
}

TEST(SKeyboardViewTest, ATextFieldMirrorsTheInputInsteadOfNotifications) {
  for (bool protect : {true, false}) {
    Keyboard k;
    auto field = std::make_shared<uikit::UITextField>();
    k.view->setRelativeTfd(field);
    // Protection is chosen before typing. With it the field shows one black dot per character,
    // while the buffer still yields the plain text.
    k.Buffer().setBNeedEncrypt(protect);
    Notifications notes;
    k.view->keyboardKeyPressed(kCodeOfA);
    k.view->keyboardKeyPressed(kCodeOfB);
    EXPECT_EQ(field->text(), protect ? u"\u25CF\u25CF" : u"ab");
    EXPECT_EQ(k.Typed(), u"ab");

    // Asserted, because a field that never became first responder would let the check after the
    // done key pass for nothing.
    ASSERT_TRUE(field->becomeFirstResponder());
    k.view->keyboardKeyPressed(1006);
    EXPECT_FALSE(field->isFirstResponder()) << "done ends the field's editing";
    EXPECT_EQ(k.Typed(), u"ab") << "done leaves the buffer";
    EXPECT_TRUE(notes.seen.empty());
  }
}

TEST(SKeyboardViewTest, DonePostsTheHideNotificationAndKeepsTheBuffer) {
  Keyboard k;
  k.view->keyboardKeyPressed(kCodeOfA);
  Notifications notes;
  // With no field to end editing on, done tells its listeners through the hide notification
  // instead.
  k.view->keyboardKeyPressed(1006);
  EXPECT_EQ(notes.Names(), kHide);
  EXPECT_EQ(notes.seen[0].object, k.view.get());
  EXPECT_EQ(k.Typed(), u"a");
}

TEST(SKeyboardViewTest, ProtectedTypingKeepsEntriesOfEightBytes) {
  Keyboard k;
  k.Buffer().setBNeedEncrypt(true);
  // The euro sign takes three bytes in UTF-8 and the other two characters one each, yet every
  // protected entry comes out at 8 bytes, the size of one DES block.
  for (int64_t code : {kCodeOfA, int64_t{78}, int64_t{0}}) k.view->keyboardKeyPressed(code);
  ASSERT_EQ(k.Buffer().count(), 3u);
  for (const InputBuffer::Entry& e : k.Buffer().arrayBuffer()) {
    // Asserted first, since std::get throws when the entry holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<foundation::Data>(e));
    EXPECT_EQ(std::get<foundation::Data>(e).size(), 8u);
  }
  EXPECT_EQ(k.Typed(), u"a\u20AC1");
}

TEST(SKeyboardViewTest, ShowingEmptiesTheBuffer) {
  Keyboard k;
  k.view->keyboardKeyPressed(kCodeOfA);
  // Hiding keeps the text, so it can still be read after the keyboard has gone; the next showing
  // starts from an empty buffer.
  k.view->setIsShowing(false);
  EXPECT_EQ(k.Buffer().count(), 1u);
  k.view->setIsShowing(true);
  EXPECT_EQ(k.Buffer().count(), 0u);
  EXPECT_TRUE(k.view->isShowing());
}

TEST(SKeyboardViewTest, ShowViewSwapsTwoViewsInAnAnimationBlock) {
  auto parent = std::make_shared<uikit::UIView>(CGRectMake(0, 0, 100, 100));
  auto old = std::make_shared<uikit::UIView>(CGRectMake(0, 0, 10, 10));
  auto next = std::make_shared<uikit::UIView>(CGRectMake(0, 0, 10, 10));
  parent->addSubview(old);
  // The arguments are the new view, the one it replaces and their parent. The final alphas and
  // subviews can be read at once, without waiting for the 0.1 seconds.
  SKeyboardView::showView(next, old, parent.get());
  EXPECT_EQ(parent->subviews(), std::vector<std::shared_ptr<uikit::UIView>>{next});
  EXPECT_EQ(next->alpha(), 1);
  EXPECT_EQ(old->alpha(), 0);
  // This is a class-wide record of the latest block, so it has to be read before another animation
  // is committed.
  const std::optional<uikit::UIViewAnimation> block = uikit::UIView::lastCommittedAnimation();
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->name, u"showSKeyboard");
  EXPECT_EQ(block->duration, 0.1);
  EXPECT_EQ(block->curve, uikit::UIViewAnimationCurve::kLinear);
}

// Taps on the shown pad's keys reach the container through the window.
TEST(SKeyboardViewTest, TapsOnTheShownPadType) {
  Keyboard k;
  k.Buffer().setBNeedEncrypt(true);
  k.view->setShowType(4);
  Notifications notes;
  uikit::Finger finger(k.host.window);
  // Pads can make their buttons in the draw pass, so the window is drawn before keys are looked
  // up.
  k.host.window->displayIfNeeded();
  const IKeyboardView& pad = *k.view->numbersViewWithIdentity();
  for (const char16_t* title : {u"4", u"2", u"X", u"7"}) {
    uikit::UIButton* key = test::ButtonTitled(pad, title);
    ASSERT_NE(key, nullptr);
    finger.tap(test::CentreInWindow(*key));
  }
  EXPECT_EQ(k.Typed(), u"42X7");
  k.view->keyboardKeyPressed(1002);
  EXPECT_EQ(k.Typed(), u"42X");
  finger.tap(test::CentreInWindow(*test::ButtonTagged(pad, 1006)));
  // Four taps and one delete give five change notifications, and the done key adds the hide
  // notification at the end.
  EXPECT_EQ(
      notes.Names(),
      (std::vector<std::u16string>{
          qelKeyboardDidChangeCharactersNotification, qelKeyboardDidChangeCharactersNotification,
          qelKeyboardDidChangeCharactersNotification, qelKeyboardDidChangeCharactersNotification,
          qelKeyboardDidChangeCharactersNotification, qelKeyboardWillHideNotification}));
}

// Taps on the letters and symbols the letter and symbol pads draw.
TEST(SKeyboardViewTest, TapsOnDrawnKeysType) {
  Keyboard k;
  k.view->setShowType(0);
  uikit::Finger finger(k.host.window);
  k.host.window->displayIfNeeded();
  // Key rectangles are in the pad's own coordinates, but the finger taps in the window's; a null
  // target view converts to the latter.
  const auto centre = [](const uikit::UIView& pad, const uikit::CGRect& key) {
    return pad.convertPointToView(
        uikit::CGPointMake(key.origin.x + key.size.width / 2, key.origin.y + key.size.height / 2),
        nullptr);
  };
  const SKeyboardCharacterView& letters = *k.view->charactersView();
  // "b" goes first so that the result "ba" proves the order of the taps and not the order of the
  // map.
  for (int64_t code : {kCodeOfB, kCodeOfA}) {
    bool found = false;
    for (const auto& [rect, tag] : letters.rectToTag()) {
      if (tag != code) continue;
      finger.tap(centre(letters, rect));
      found = true;
    }
    // Without this check a code missing from the map would skip its tap unnoticed until the text
    // is compared.
    EXPECT_TRUE(found) << code;
  }
  EXPECT_EQ(k.Typed(), u"ba");

  // The symbols key, then a key of the symbol pad's number mode.
  finger.tap(test::CentreInWindow(*test::ButtonTagged(letters, 1004)));
  // The newly shown pad has to be drawn before its key rectangles can be found.
  k.host.window->displayIfNeeded();
  const SKeyboardSymbolsView& symbols = *k.view->symbolsView();
  ASSERT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->symbolsView().get()});
  // Code 0 is "1", so code 6 is "7", and number mode tags it 255 + 6 = 261. The test never sets
  // show type 2, so it relies on the pad starting in number mode.
  const uikit::CGRect seven = symbols.retriveRectByTag(255 + 6);
  // An empty rectangle is the answer for an unknown tag, and tapping its centre would hit some
  // other place.
  ASSERT_GT(seven.size.width, 0);
  finger.tap(centre(symbols, seven));
  EXPECT_EQ(k.Typed(), u"ba7");
}

// Each pad as the container shows it, for people to look at.
TEST(SKeyboardViewTest, SavesAPictureOfEachPad) {
  Keyboard k;
  for (int32_t showType = 0; showType <= 8; ++showType) {
    k.view->setShowType(showType);
    const coregraphics::CGImageRef picture = test::Snapshot(*k.view);
    ASSERT_NE(picture, nullptr);
    // 375 by 252 points at two pixels a point give 750 by 504.
    EXPECT_EQ(coregraphics::CGImageGetWidth(picture), 750u);
    EXPECT_EQ(coregraphics::CGImageGetHeight(picture), 504u);
    test::SavePng(picture, "container_show_type_" + std::to_string(showType));
  }
}

}  // namespace
}  // namespace tastra
