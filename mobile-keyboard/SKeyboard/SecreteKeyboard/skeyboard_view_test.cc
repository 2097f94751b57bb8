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
#include "mobile-keyboard/pad_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image_view.h"

namespace tastra {
namespace {

using uikit::CGRectMake;

constexpr int64_t kCodeOfA = 10;  // "a"
constexpr int64_t kCodeOfB = 11;  // "b"

// Records the container's two notifications, by name, with their objects.
class Notifications {
 public:
  Notifications() {
    for (const std::u16string& name :
         {qelKeyboardDidChangeCharactersNotification, qelKeyboardWillHideNotification}) {
      foundation::NotificationCenter::defaultCenter().addObserver(
          this, [this](const foundation::Notification& n) { seen.push_back(n); }, name, nullptr);
    }
  }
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
  explicit Keyboard(double width = 375)
      : host(width, 2),
        view(SKeyboardView::initWithFrame(
            CGRectMake(0, Screen(width) - Height(width), width, Height(width)))) {
    host.window->addSubview(view);
  }
  static double Screen(double width) { return width == 414 ? 736 : width == 375 ? 667 : 568; }
  static double Height(double width) { return width == 414 ? 271 : 252; }

  // The key pads that show, bottom first.
  std::vector<IKeyboardView*> Shown() const {
    std::vector<IKeyboardView*> pads;
    for (const auto& v : view->subviews()) {
      if (auto* pad = dynamic_cast<IKeyboardView*>(v.get())) pads.push_back(pad);
    }
    return pads;
  }
  std::vector<IKeyboardView*> History() const {
    std::vector<IKeyboardView*> pads;
    for (const auto& pad : view->keyboardStack()->container()) pads.push_back(pad.get());
    return pads;
  }
  InputBuffer& Buffer() { return view->inputBuffer(); }
  std::u16string Typed() { return Buffer().plainTextWithArrayBuffer().value_or(u"<none>"); }

  test::Host host;
  std::shared_ptr<SKeyboardView> view;
};

TEST(SKeyboardViewTest, StartsEmptyWithItsBackgroundAndNoLimit) {
  Keyboard k;
  EXPECT_EQ(k.view->showType(), 0);
  EXPECT_FALSE(k.view->bClearBufferWhileDeleting());
  EXPECT_FALSE(k.Buffer().bNeedEncrypt());
  EXPECT_EQ(k.Buffer().count(), 0u);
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
  EXPECT_EQ(decoration->frame(),
            CGRectMake(187.5 - decorationSize.width / 2, 18 - decorationSize.height / 2,
                       decorationSize.width, decorationSize.height));
  EXPECT_EQ(line->frame(),
            CGRectMake(0, 36, 375, uikit::UIImage::imageNamed(u"kb_bg_line")->size().height));
}

TEST(SKeyboardViewTest, PadsReferBackAndHaveTheirKeyGrounds) {
  Keyboard k;
  for (const auto& pad : std::vector<std::shared_ptr<IKeyboardView>>{
           k.view->numbersView(), k.view->numbersViewWithMoney(), k.view->numbersViewWithIdentity(),
           k.view->numbersViewWithAccount(), k.view->numbersViewWithNewLogin()}) {
    ASSERT_NE(pad, nullptr);
    // Made inside a drawing context, so their off-screen key grounds exist.
    EXPECT_NE(pad->normalKeyLayer(), nullptr);
    EXPECT_NE(pad->fatNormalKeyLayer(), nullptr);
  }
  EXPECT_EQ(k.view->numbersView()->parentContainerView(), k.view);
  EXPECT_EQ(k.view->numbersViewWithMoney()->parentContainerView(), k.view);
  EXPECT_EQ(k.view->numbersViewWithMoney()->keyboardType(), 3);
  EXPECT_EQ(k.view->numbersViewWithIdentity()->keyboardType(), 4);
  EXPECT_EQ(k.view->numbersViewWithAccount()->keyboardType(), 5);
  EXPECT_EQ(k.view->numbersViewWithNewLogin()->keyboardType(), 6);
}

TEST(SKeyboardViewTest, TheLargestPhonesHaveAHigherStrip) {
  Keyboard k(414);
  k.view->setShowType(1);
  EXPECT_EQ(k.view->numbersView()->frame(), CGRectMake(0, 45, 414, 226));
  EXPECT_EQ(k.view->numbersViewWithMoney()->frame(), CGRectMake(0, 0, 414, 271));
  auto* background = k.view->subviews().front().get();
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
  const uikit::CGRect belowStrip = CGRectMake(0, 36, 375, 216), whole = CGRectMake(0, 0, 375, 252);
  const Case cases[] = {
      {1, k.view->numbersView(), belowStrip},        {3, k.view->numbersViewWithMoney(), whole},
      {4, k.view->numbersViewWithIdentity(), whole}, {5, k.view->numbersViewWithAccount(), whole},
      {6, k.view->numbersViewWithNewLogin(), whole},
  };
  size_t pushed = 0;
  for (const Case& c : cases) {
    k.view->setShowType(c.showType);
    ++pushed;
    EXPECT_EQ(k.view->showType(), c.showType);
    EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{c.pad.get()}) << c.showType;
    EXPECT_EQ(k.view->subviews().back(), c.pad) << "on top";
    EXPECT_EQ(c.pad->frame(), c.frame);
    EXPECT_EQ(k.view->keyboardStack()->topObject(), c.pad);
    EXPECT_EQ(k.view->keyboardStack()->count(), static_cast<int64_t>(pushed));
  }
}

TEST(SKeyboardViewTest, TheSameShowTypeTwiceStandsTwiceInTheHistory) {
  Keyboard k;
  k.view->setShowType(3);
  k.view->setShowType(3);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{k.view->numbersViewWithMoney().get()});
  EXPECT_EQ(k.History(), (std::vector<IKeyboardView*>{k.view->numbersViewWithMoney().get(),
                                                      k.view->numbersViewWithMoney().get()}));
}

TEST(SKeyboardViewTest, SwitchKeysShowTheirPadUnlessItShowsAlready) {
  Keyboard k;
  IKeyboardView* numbers = k.view->numbersView().get();
  IKeyboardView* money = k.view->numbersViewWithMoney().get();
  IKeyboardView* newLogin = k.view->numbersViewWithNewLogin().get();
  struct Step {
    int64_t code;
    IKeyboardView* shown;
    std::vector<IKeyboardView*> history;
  };
  k.view->setShowType(3);
  const Step steps[] = {
      {1003, numbers, {money, numbers}},
      {1003, numbers, {money, numbers}},  // shows already: nothing pushed
      {1011, newLogin, {money, numbers, newLogin}},
      {1011, newLogin, {money, numbers, newLogin}},
      {1003, numbers, {money, numbers, newLogin, numbers}},
  };
  Notifications notes;
  for (const Step& s : steps) {
    k.view->keyboardKeyPressed(s.code);
    EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{s.shown}) << s.code;
    EXPECT_EQ(k.History(), s.history) << s.code;
  }
  EXPECT_TRUE(notes.seen.empty());
}

TEST(SKeyboardViewTest, BackShowsThePreviousPadAndTakesEveryCopy) {
  Keyboard k;
  IKeyboardView* numbers = k.view->numbersView().get();
  // History: money, numbers, money.
  k.view->setShowType(3);
  k.view->keyboardKeyPressed(1003);
  k.view->setShowType(3);
  k.view->keyboardKeyPressed(1007);
  EXPECT_EQ(k.Shown(), std::vector<IKeyboardView*>{numbers});
  EXPECT_EQ(k.History(), std::vector<IKeyboardView*>{numbers});
  EXPECT_EQ(k.view->keyboardStack()->count(), 1);
  k.view->keyboardKeyPressed(1007);
  EXPECT_TRUE(k.Shown().empty()) << "no pad left to show";
  EXPECT_EQ(k.view->keyboardStack()->count(), 0);
  k.view->keyboardKeyPressed(1007);
  EXPECT_TRUE(k.Shown().empty());
}

TEST(SKeyboardViewTest, CharacterKeysTypeAndPostTheChange) {
  Keyboard k;
  Notifications notes;
  struct Case {
    int64_t code;
    std::u16string typed;
  };
  const Case cases[] = {
      {kCodeOfA, u"a"}, {0, u"a1"}, {255, u"a11"}, {265, u"a11a"}, {78, u"a11a\u20AC"}};
  for (const Case& c : cases) {
    k.view->keyboardKeyPressed(c.code);
    EXPECT_EQ(k.Typed(), c.typed) << c.code;
  }
  ASSERT_EQ(notes.seen.size(), 5u);
  for (const auto& n : notes.seen) {
    EXPECT_EQ(n.name, qelKeyboardDidChangeCharactersNotification);
    EXPECT_EQ(n.object, k.view.get());
    EXPECT_FALSE(n.userInfo.has_value());
  }
}

TEST(SKeyboardViewTest, CodesOfNoCharacterAndTheSpaceAndModeKeysDoNothing) {
  Keyboard k;
  k.view->setShowType(1);
  k.view->keyboardKeyPressed(kCodeOfA);
  Notifications notes;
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
    if (c.textField) k.view->setRelativeTfd(std::make_shared<uikit::UITextField>());
    for (size_t i = 0; i < c.before; ++i) k.view->keyboardKeyPressed(kCodeOfA);
    k.view->setBClearBufferWhileDeleting(c.clearFlag);
    Notifications notes;
    k.view->keyboardKeyPressed(1002);
    EXPECT_EQ(k.Buffer().count(), c.after);
    EXPECT_EQ(notes.Names(), c.posted);
    EXPECT_EQ(k.view->bClearBufferWhileDeleting(), c.flagAfter);
    if (c.textField) {
      EXPECT_EQ(k.view->relativeTfd()->text(), c.fieldAfter);
    }
  }
}

TEST(SKeyboardViewTest, ClearFlagWithoutAFieldEmptiesAgainAndAgain) {
  Keyboard k;
  k.view->setBClearBufferWhileDeleting(true);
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
    k.Buffer().setBNeedEncrypt(protect);
    Notifications notes;
    k.view->keyboardKeyPressed(kCodeOfA);
    k.view->keyboardKeyPressed(kCodeOfB);
    EXPECT_EQ(field->text(), protect ? u"\u25CF\u25CF" : u"ab");
    EXPECT_EQ(k.Typed(), u"ab");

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
  k.view->keyboardKeyPressed(1006);
  EXPECT_EQ(notes.Names(), kHide);
  EXPECT_EQ(notes.seen[0].object, k.view.get());
  EXPECT_EQ(k.Typed(), u"a");
}

TEST(SKeyboardViewTest, ProtectedTypingKeepsEntriesOfEightBytes) {
  Keyboard k;
  k.Buffer().setBNeedEncrypt(true);
  for (int64_t code : {kCodeOfA, int64_t{78}, int64_t{0}}) k.view->keyboardKeyPressed(code);
  ASSERT_EQ(k.Buffer().count(), 3u);
  for (const InputBuffer::Entry& e : k.Buffer().arrayBuffer()) {
    ASSERT_TRUE(std::holds_alternative<foundation::Data>(e));
    EXPECT_EQ(std::get<foundation::Data>(e).size(), 8u);
  }
  EXPECT_EQ(k.Typed(), u"a\u20AC1");
}

TEST(SKeyboardViewTest, ShowingEmptiesTheBuffer) {
  Keyboard k;
  k.view->keyboardKeyPressed(kCodeOfA);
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
  SKeyboardView::showView(next, old, parent.get());
  EXPECT_EQ(parent->subviews(), std::vector<std::shared_ptr<uikit::UIView>>{next});
  EXPECT_EQ(next->alpha(), 1);
  EXPECT_EQ(old->alpha(), 0);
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
  EXPECT_EQ(
      notes.Names(),
      (std::vector<std::u16string>{
          qelKeyboardDidChangeCharactersNotification, qelKeyboardDidChangeCharactersNotification,
          qelKeyboardDidChangeCharactersNotification, qelKeyboardDidChangeCharactersNotification,
          qelKeyboardDidChangeCharactersNotification, qelKeyboardWillHideNotification}));
}

}  // namespace
}  // namespace tastra
