/*
 * Drives buttons and text fields as a user would and checks which events, titles, colours and
 * frames come of it. The control tests put a Fixture's button into a window, send touches through
 * a Finger and compare the Target's log, in which the order of entries is the order of calls. The
 * button tests work without a window and read the subviews directly. The last test moves the first
 * responder between two text fields.
 */
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/coregraphics/context.h"
#include "platform/uikit/button.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/window.h"

namespace uikit {
namespace {

// A target that writes down what it was sent.
class Target {
 public:
  std::vector<std::string> log;
  void down(UIButton* sender) { log.push_back("down " + std::to_string(sender->tag())); }
  void up(UIButton* sender) { log.push_back("up " + std::to_string(sender->tag())); }
  void outside(UIControl*) { log.push_back("outside"); }
  void cancel(UIControl*) { log.push_back("cancel"); }
  // Takes a text field as sender, so it must stay silent when a button sends the event.
  void textOnly(UITextField*) { log.push_back("text field"); }
};

// The button covers x from 100 up to 150 and y from 100 up to 140 in the window, and the points
// touched in the tests are chosen by these edges. Its tag 7 shows up in the log as the sender's
// mark.
struct Fixture {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
  std::shared_ptr<Target> target = std::make_shared<Target>();

  Fixture() {
    window->makeKeyAndVisible();
    button->setFrame(CGRectMake(100, 100, 50, 40));
    button->setTag(7);
    window->addSubview(button);
    button->addTarget(target, &Target::down, UIControlEventTouchDown);
    button->addTarget(target, &Target::up, UIControlEventTouchUpInside);
    button->addTarget(target, &Target::outside, UIControlEventTouchUpOutside);
    button->addTarget(target, &Target::cancel, UIControlEventTouchCancel);
  }
};

TEST(ControlTest, TapSendsTouchDownThenUpInside) {
  Fixture f;
  Finger finger(f.window);
  finger.down(CGPointMake(125, 120));
  EXPECT_TRUE(f.button->isHighlighted());
  EXPECT_EQ(f.button->state(), UIControlStateHighlighted);
  finger.up();
  EXPECT_FALSE(f.button->isHighlighted());
  EXPECT_EQ(f.target->log, (std::vector<std::string>{"down 7", "up 7"}));
}

TEST(ControlTest, LiftedOutsideSendsUpOutsideOnly) {
  Fixture f;
  Finger finger(f.window);
  finger.down(CGPointMake(101, 101));
  // 160 lies beyond the right edge at 150, so the highlight goes while the touch is still tracked.
  finger.move(CGPointMake(160, 101));
  EXPECT_FALSE(f.button->isHighlighted()) << "not highlighted while outside";
  // The last whole point inside, as the edges at 150 and 140 no longer belong to the button.
  finger.move(CGPointMake(149, 139));
  EXPECT_TRUE(f.button->isHighlighted());
  finger.move(CGPointMake(150, 120));  // the right edge is outside
  finger.up();
  EXPECT_EQ(f.target->log, (std::vector<std::string>{"down 7", "outside"}));
}

TEST(ControlTest, CancelledTouchSendsCancelAndLeavesNothingBehind) {
  Fixture f;
  Finger finger(f.window);
  finger.down(CGPointMake(125, 120));
  finger.cancel();
  EXPECT_FALSE(f.button->isHighlighted());
  EXPECT_EQ(f.target->log, (std::vector<std::string>{"down 7", "cancel"}));
  // A second tap with a clean log shows that the cancelled touch left no tracking that would
  // change the next one.
  f.target->log.clear();
  finger.tap(CGPointMake(125, 120));
  EXPECT_EQ(f.target->log, (std::vector<std::string>{"down 7", "up 7"}));
}

TEST(ControlTest, TargetsAreNotOwnedAndSenderTypesAreChecked) {
  Fixture f;
  auto other = std::make_shared<Target>();
  f.button->addTarget(other, &Target::textOnly, UIControlEventTouchUpInside);
  f.button->addTarget(other, &Target::up, UIControlEventTouchUpInside);
  // The button has four actions on this target, yet the fixture's pointer must be the only one
  // that keeps it alive.
  std::weak_ptr<Target> weak = f.target;
  f.target.reset();
  EXPECT_TRUE(weak.expired());
  // Three actions match this event: the one of the expired target does nothing, textOnly is passed
  // over because of the sender's type, and only up on the other target writes an entry.
  f.button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(other->log, (std::vector<std::string>{"up 7"})) << "a button is no text field";
  // The actions of the expired target still count here: down, outside and cancel were added for
  // that target alone.
  EXPECT_EQ(f.button->allControlEvents(), UIControlEventTouchDown | UIControlEventTouchUpInside |
                                              UIControlEventTouchUpOutside |
                                              UIControlEventTouchCancel);
}

// An action that takes its button out of the tree, as a pad that rebuilds
// its keys does.
class Remover {
 public:
  // The sender is used no more after its removal, which may have dropped the last reference from
  // the tree.
  void remove(UIButton* sender) {
    sender->removeFromSuperview();
    ++count;
  }
  int count = 0;
};

TEST(ControlTest, ActionMayRemoveItsOwnButton) {
  Fixture f;
  auto remover = std::make_shared<Remover>();
  f.button->addTarget(remover, &Remover::remove, UIControlEventTouchUpInside);
  std::weak_ptr<UIButton> weak = f.button;
  // From here on the window holds the only strong reference. The action drops it in the middle of
  // sending, so the control has to keep itself alive until all actions are done.
  f.button.reset();
  Finger finger(f.window);
  finger.tap(CGPointMake(125, 120));
  EXPECT_EQ(remover->count, 1);
  EXPECT_TRUE(f.window->subviews().empty());
  // The reference held during sending must be gone as well, or the button would leak.
  EXPECT_TRUE(weak.expired());
}

TEST(ButtonTest, StatesFallBackToTheNormalState) {
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 60, 40));
  EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
  // No colour has been set for any state, so the built-in white applies.
  EXPECT_EQ(button->currentTitleColor(), UIColor::whiteColor());
  button->setTitle(u"\u5B8C \u6210", UIControlStateNormal);
  button->setTitleColor(UIColor::blackColor(), UIControlStateHighlighted);
  auto pressed = UIImage::imageWithCGImage(
      coregraphics::CGBitmapContextCreateImage(coregraphics::CGBitmapContextCreate(2, 2).get()), 1);
  button->setBackgroundImage(pressed, UIControlStateHighlighted);

  EXPECT_EQ(button->currentBackgroundImage(), nullptr) << "transparent until pressed";
  EXPECT_EQ(button->titleLabel()->text(), u"\u5B8C \u6210");
  EXPECT_EQ(button->titleLabel()->textColor(), UIColor::whiteColor());
  button->setHighlighted(true);
  EXPECT_EQ(button->currentBackgroundImage(), pressed);
  EXPECT_EQ(button->currentTitle(), u"\u5B8C \u6210") << "from the normal state";
  EXPECT_EQ(button->titleLabel()->textColor(), UIColor::blackColor());
  // Selected has no title of its own either. The lookup by state gives the same fallback as the
  // current title, without the button being selected.
  EXPECT_EQ(button->titleForState(UIControlStateSelected), u"\u5B8C \u6210");
  // The only stored title is erased, so there is nothing left to fall back to.
  button->setTitle(std::nullopt, UIControlStateNormal);
  EXPECT_EQ(button->currentTitle(), std::nullopt);
}

TEST(ButtonTest, TitleLabelCoversTheButtonUntilGivenAFrame) {
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 60, 40));
  EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 0, 60, 40));
  EXPECT_EQ(button->titleLabel()->textAlignment(), NSTextAlignment::kCenter);
  button->titleLabel()->setFrame(CGRectMake(0, 5, 60, 30));
  // A new title refreshes the contents but does not lay out, so the label's own frame survives
  // until the button is resized below.
  button->setTitle(u"1", UIControlStateNormal);
  EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 5, 60, 30));
  button->setFrame(CGRectMake(10, 10, 80, 50));
  EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 0, 80, 50)) << "laid out again";
}

TEST(ButtonTest, ImageStandsCentredAtItsOwnSize) {
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 60, 40));
  auto icon = UIImage::imageWithCGImage(
      coregraphics::CGBitmapContextCreateImage(coregraphics::CGBitmapContextCreate(40, 20).get()),
      2);
  button->setImage(icon, UIControlStateNormal);
  // 40 by 20 pixels at scale 2 are 20 by 10 points, which leaves (60 - 20) / 2 = 20 at the sides
  // and (40 - 10) / 2 = 15 above and below.
  EXPECT_EQ(button->imageView()->frame(), CGRectMake(20, 15, 20, 10));
  EXPECT_EQ(button->imageView()->image(), icon);
}

TEST(ButtonTest, AccessibilityLabelIsItsOwnElseTheTitle) {
  auto button = std::make_shared<UIButton>();
  EXPECT_EQ(button->accessibilityLabel(), std::nullopt);
  button->setTitle(u"ABC", UIControlStateNormal);
  EXPECT_EQ(button->accessibilityLabel(), u"ABC");
  // A label of its own wins over the title, which stays set.
  button->setAccessibilityLabel(u"\u5B57\u6BCD\u952E\u76D8");
  EXPECT_EQ(button->accessibilityLabel(), u"\u5B57\u6BCD\u952E\u76D8");
}

TEST(TextFieldTest, TextAndFirstResponder) {
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
  auto other = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
  EXPECT_EQ(field->text(), u"");
  field->setText(u"\u25CF\u25CF");
  EXPECT_EQ(field->text(), u"\u25CF\u25CF");
  // Absent text reads back as empty text, not as absent.
  field->setText(std::nullopt);
  EXPECT_EQ(field->text(), u"");

  EXPECT_FALSE(std::make_shared<UIView>()->becomeFirstResponder()) << "a plain view cannot";
  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  // Only one responder can be first: when the other field takes over, this one loses it without
  // being asked to resign.
  EXPECT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(other->resignFirstResponder());
  EXPECT_FALSE(other->isFirstResponder());
}

}  // namespace
}  // namespace uikit
