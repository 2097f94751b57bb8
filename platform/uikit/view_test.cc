/*
 * Checks the view tree, geometry, hit testing, touch delivery, key window and animation record
 * through public calls, with numbers small enough to work out by hand. View builds tagged views
 * and Tags reads back their order, while Recorder notes the touches that a Finger sends through a
 * window. The key window, the last animation and the device settings belong to the whole process,
 * so what one test leaves there is visible to the next.
 */
#include "platform/uikit/view.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "platform/uikit/accessibility.h"
#include "platform/uikit/device.h"
#include "platform/uikit/finger.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/window.h"

namespace uikit {
namespace {

std::shared_ptr<UIView> View(CGFloat x, CGFloat y, CGFloat w, CGFloat h, NSInteger tag = 0) {
  auto view = std::make_shared<UIView>(CGRectMake(x, y, w, h));
  view->setTag(tag);
  return view;
}

// Tags from back to front, so the last one belongs to the view drawn on top.
std::vector<NSInteger> Tags(const UIView& view) {
  std::vector<NSInteger> tags;
  for (const auto& subview : view.subviews()) tags.push_back(subview->tag());
  return tags;
}

TEST(ViewTreeTest, AddInsertReorderAndRemove) {
  auto root = View(0, 0, 100, 100);
  auto a = View(0, 0, 1, 1, 1), b = View(0, 0, 1, 1, 2), c = View(0, 0, 1, 1, 3);
  root->addSubview(a);
  root->addSubview(b);
  // The second argument names the view that ends up directly above the new one: 1, 2 becomes 3, 1,
  // 2.
  root->insertSubview(c, a.get());
  EXPECT_EQ(Tags(*root), (std::vector<NSInteger>{3, 1, 2}));
  EXPECT_EQ(c->superview(), root.get());
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(Tags(*root), (std::vector<NSInteger>{1, 2, 3}));
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(Tags(*root), (std::vector<NSInteger>{2, 1, 3}));
  root->addSubview(b);  // already there: moves to the top
  EXPECT_EQ(Tags(*root), (std::vector<NSInteger>{1, 3, 2}));
  a->removeFromSuperview();
  EXPECT_EQ(Tags(*root), (std::vector<NSInteger>{3, 2}));
  EXPECT_EQ(a->superview(), nullptr);
  a->removeFromSuperview();  // no superview: nothing happens
}

TEST(ViewTreeTest, MovingAViewTakesItFromItsFormerSuperview) {
  auto first = View(0, 0, 10, 10), second = View(0, 0, 10, 10), child = View(0, 0, 1, 1, 7);
  first->addSubview(child);
  second->addSubview(child);
  // The former superview's list must be emptied as well; otherwise the child would be drawn and
  // hit in two places.
  EXPECT_TRUE(first->subviews().empty());
  EXPECT_EQ(child->superview(), second.get());
}

TEST(ViewTreeTest, CyclesAreRefused) {
  auto parent = View(0, 0, 10, 10), child = View(0, 0, 1, 1);
  parent->addSubview(child);
  // The parent is an ancestor of the child, so adding it would close a loop of owning pointers
  // that is never freed. The next line tries the shortest such loop, a view within itself.
  child->addSubview(parent);
  child->addSubview(child);
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_TRUE(child->subviews().empty());
}

TEST(ViewTreeTest, RemovedViewOutlivesItsSuperviewOnlyIfHeld) {
  std::weak_ptr<UIView> weakChild;
  // Held outside the block, so the child survives when its parent is destroyed at the closing
  // brace.
  auto child = View(0, 0, 1, 1);
  {
    auto parent = View(0, 0, 10, 10);
    parent->addSubview(child);
    auto grandchild = View(0, 0, 1, 1);
    child->addSubview(grandchild);
    weakChild = child;
  }
  EXPECT_EQ(child->superview(), nullptr) << "the superview's end leaves no dangling pointer";
  auto orphan = View(0, 0, 1, 1);
  std::weak_ptr<UIView> weakOrphan = orphan;
  {
    auto parent = View(0, 0, 10, 10);
    parent->addSubview(orphan);
    // Leaves the superview's list as the one owner.
    orphan.reset();
    EXPECT_FALSE(weakOrphan.expired()) << "the superview owns it";
    // The temporary from lock() carries the view through its own removal. Once the statement ends
    // no owner is left.
    weakOrphan.lock()->removeFromSuperview();
  }
  EXPECT_TRUE(weakOrphan.expired());
}

TEST(ViewTreeTest, ViewWithTagSearchesItselfThenDepthFirst) {
  auto root = View(0, 0, 10, 10, 5);
  auto a = View(0, 0, 1, 1, 1), a1 = View(0, 0, 1, 1, 9), b = View(0, 0, 1, 1, 9);
  root->addSubview(a);
  a->addSubview(a1);
  root->addSubview(b);
  EXPECT_EQ(root->viewWithTag(5), root.get());
  // Both a1 and b carry tag 9. The search goes through the whole subtree of a before it comes to
  // b, so the deeper view wins.
  EXPECT_EQ(root->viewWithTag(9), a1.get());
  EXPECT_EQ(root->viewWithTag(4), nullptr);
  EXPECT_TRUE(a1->isDescendantOfView(root.get()));
  EXPECT_FALSE(root->isDescendantOfView(a1.get()));
}

TEST(ViewGeometryTest, FrameBoundsAndCenter) {
  auto view = View(10, 20, 30, 40);
  EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 30, 40));
  // Half the size added to the origin: 10 + 15 and 20 + 20.
  EXPECT_EQ(view->center(), CGPointMake(25, 40));
  view->setCenter(CGPointMake(0, 0));
  EXPECT_EQ(view->frame(), CGRectMake(-15, -20, 30, 40));
  // The centre is (0, 0) from the step before, so a size of 10 by 10 puts the frame at (-5, -5).
  // The bounds origin of (5, 5) moves the content and not the frame.
  view->setBounds(CGRectMake(5, 5, 10, 10));
  EXPECT_EQ(view->frame(), CGRectMake(-5, -5, 10, 10)) << "kept its centre";
}

TEST(ViewGeometryTest, ConversionBetweenViewsWindowsAndTheScreen) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 20, 320, 460));
  auto pad = View(0, 200, 320, 216);
  auto key = View(100, 10, 50, 40);
  window->addSubview(pad);
  pad->addSubview(key);
  // A null target means the window: x is 1 + 100 + 0 and y is 2 + 10 + 200. The window's own
  // offset of 20 is added on the way to the screen and taken off again.
  EXPECT_EQ(key->convertPointToView(CGPointMake(1, 2), nullptr), CGPointMake(101, 212));
  EXPECT_EQ(key->convertPointToView(CGPointMake(1, 2), pad.get()), CGPointMake(101, 12));
  // Names the source view instead of the target, so it gives the same result as the line before
  // it.
  EXPECT_EQ(pad->convertPointFromView(CGPointMake(1, 2), key.get()), CGPointMake(101, 12));
  EXPECT_EQ(key->convertPointFromView(CGPointMake(101, 212), nullptr), CGPointMake(1, 2));
  EXPECT_EQ(key->convertRectToView(CGRectMake(0, 0, 5, 6), window.get()),
            CGRectMake(100, 210, 5, 6));
  // Here the window's offset stays in: 10 + 200 + 20 is 230.
  EXPECT_EQ(key->convertPointToScreen(CGPointMake(0, 0)), CGPointMake(100, 230));
  // A bounds origin shifts what the view shows.
  pad->setBounds(CGRectMake(0, 10, 320, 216));
  EXPECT_EQ(key->convertPointToView(CGPointMake(0, 0), nullptr), CGPointMake(100, 200));

  // Between two windows through the screen.
  auto other = std::make_shared<UIWindow>(CGRectMake(50, 0, 100, 100));
  // The key's corner is at (100, 220) on the screen, and the other window starts at (50, 0), which
  // leaves (50, 220).
  EXPECT_EQ(key->convertPointToView(CGPointMake(0, 0), other.get()), CGPointMake(50, 220));
  EXPECT_EQ(key->window(), window.get());
  EXPECT_EQ(View(0, 0, 1, 1)->window(), nullptr);
}

TEST(ViewGeometryTest, AccessibilityFramesOnTheScreen) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 20, 320, 460));
  auto pad = View(0, 244, 320, 216);
  window->addSubview(pad);
  // The pad's top is at 244 + 20 = 264 on the screen, and 20 more gives 284. The size goes through
  // unchanged.
  EXPECT_EQ(UIAccessibilityConvertFrameToScreenCoordinates(CGRectMake(10, 20, 30, 40), pad.get()),
            CGRectMake(10, 284, 30, 40));
  EXPECT_EQ(UIAccessibilityConvertFrameToScreenCoordinates(CGRectMake(10, 20, 30, 40), nullptr),
            CGRectZero);

  auto element = std::make_unique<UIAccessibilityElement>(pad);
  EXPECT_EQ(element->accessibilityContainer(), pad);
  // The window still owns the pad after this line. Both references have to go before the container
  // can be destroyed.
  pad.reset();
  window.reset();
  EXPECT_EQ(element->accessibilityContainer(), nullptr) << "the element does not own its container";
}

TEST(HitTestTest, DeepestTouchableShownViewLastSubviewFirst) {
  auto root = View(0, 0, 100, 100, 1);
  // The two overlap from 25 to 50 on both axes, and upper is added later, so it takes the points
  // they share.
  auto lower = View(0, 0, 50, 50, 2), upper = View(25, 25, 50, 50, 3);
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 10, 10));
  root->addSubview(lower);
  root->addSubview(upper);
  upper->addSubview(label);
  EXPECT_EQ(root->hitTest(CGPointMake(30, 30), nullptr), upper.get());
  EXPECT_EQ(root->hitTest(CGPointMake(10, 10), nullptr), lower.get());
  // The point is at (1, 1) inside the label, which is passed over, so its superview takes the
  // touch.
  EXPECT_EQ(root->hitTest(CGPointMake(26, 26), nullptr), upper.get()) << "labels take no touches";
  EXPECT_EQ(root->hitTest(CGPointMake(90, 10), nullptr), root.get());
  // The bounds cover x from 0 up to but not including 100.
  EXPECT_EQ(root->hitTest(CGPointMake(100, 10), nullptr), nullptr) << "right edge is outside";
  upper->setHidden(true);
  EXPECT_EQ(root->hitTest(CGPointMake(30, 30), nullptr), lower.get());
  lower->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest(CGPointMake(30, 30), nullptr), root.get());
  // A subview outside its superview's bounds is not reached.
  auto outside = View(100, 0, 20, 20);
  root->addSubview(outside);
  EXPECT_EQ(root->hitTest(CGPointMake(105, 5), nullptr), nullptr);
}

// Records the touch notifications it gets; passes them on when asked to.
class Recorder : public UIView {
 public:
  using UIView::UIView;
  // One touch call: a letter for its phase and the location in the recorder's own coordinates.
  struct Note {
    char phase;
    CGPoint location;
  };
  std::vector<Note> notes;
  bool passOn = false;

  void touchesBegan(const UITouchSet& touches, UIEvent* event) override {
    Record('b', touches);
    // The inherited handler hands the touch on to the next responder, which is the superview here.
    if (passOn) UIView::touchesBegan(touches, event);
  }
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override {
    Record('m', touches);
    if (passOn) UIView::touchesMoved(touches, event);
  }
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override {
    Record('e', touches);
    if (passOn) UIView::touchesEnded(touches, event);
  }
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override {
    Record('c', touches);
    if (passOn) UIView::touchesCancelled(touches, event);
  }

 private:
  void Record(char phase, const UITouchSet& touches) {
    // Converted during the call, because the touch goes on moving and would later give a different
    // location. One touch of the set is enough, since these tests use a single finger.
    notes.push_back(Note{phase, anyObject(touches)->locationInView(this)});
  }
};

std::string Phases(const Recorder& r) {
  std::string s;
  for (const auto& note : r.notes) s.push_back(note.phase);
  return s;
}

TEST(TouchTest, DeliveredToTheViewItCameDownOnWhereverItMoves) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto left = std::make_shared<Recorder>(CGRectMake(0, 100, 160, 100));
  auto right = std::make_shared<Recorder>(CGRectMake(160, 100, 160, 100));
  window->addSubview(left);
  window->addSubview(right);

  Finger finger(window);
  finger.down(CGPointMake(10, 110));
  // In the left view's coordinates this is (200 - 0, 150 - 100), or (200, 50), well past its width
  // of 160.
  finger.move(CGPointMake(200, 150));  // over the other view
  finger.up();
  EXPECT_EQ(Phases(*left), "bme");
  EXPECT_TRUE(right->notes.empty());
  EXPECT_EQ(left->notes[0].location, CGPointMake(10, 10));
  EXPECT_EQ(left->notes[1].location, CGPointMake(200, 50))
      << "outside the view, in its coordinates";

  finger.down(CGPointMake(170, 120));
  finger.cancel();
  EXPECT_EQ(Phases(*right), "bc");
  // After the cancel no touch is down, so neither lifting nor moving the finger makes sense and
  // both throw. So does a second down while the first still lasts.
  EXPECT_THROW(finger.up(), std::logic_error);
  EXPECT_THROW(finger.move(CGPointMake(0, 0)), std::logic_error);
  finger.down(CGPointMake(0, 0));
  EXPECT_THROW(finger.down(CGPointMake(0, 0)), std::logic_error);
}

TEST(TouchTest, UnhandledTouchesGoUpTheResponderChain) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto pad = std::make_shared<Recorder>(CGRectMake(0, 264, 320, 216));
  auto bubble = std::make_shared<Recorder>(CGRectMake(10, 10, 50, 50));
  // The bubble passes its touches on and the pad does not, so the chain ends at the pad and both
  // record the tap.
  bubble->passOn = true;
  window->addSubview(pad);
  pad->addSubview(bubble);
  Finger finger(window);
  // Inside the pad this is (20, 280 - 264), or (20, 16), which the bubble's frame from 10 to 60
  // contains.
  finger.tap(CGPointMake(20, 280));
  EXPECT_EQ(Phases(*bubble), "be");
  EXPECT_EQ(Phases(*pad), "be");
  EXPECT_EQ(pad->notes[0].location, CGPointMake(20, 16));
}

TEST(TouchTest, TouchOnNoViewGoesNowhere) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
  auto front = std::make_shared<Recorder>(CGRectMake(0, 0, 50, 50));
  window->addSubview(front);
  Finger finger(window);  // the window is hidden: nothing is hit, not even the front view
  finger.tap(CGPointMake(10, 10));
  window->makeKeyAndVisible();
  finger.tap(CGPointMake(500, 10));  // outside the window
  // One point left of the window, so hit testing finds nothing when the touch begins, the one
  // moment at which a touch is given a view.
  finger.down(CGPointMake(-1, 10));
  finger.move(CGPointMake(10, 10));  // into the view: the touch still belongs to no view
  finger.up();
  EXPECT_EQ(Phases(*front), "");
  finger.tap(CGPointMake(10, 10));
  EXPECT_EQ(Phases(*front), "be") << "the same view takes a touch that does come down on it";
}

TEST(TouchTest, TheTouchedViewLivesOnThroughTheTouchAfterRemoval) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
  window->makeKeyAndVisible();
  auto view = std::make_shared<Recorder>(CGRectMake(0, 0, 50, 50));
  std::weak_ptr<Recorder> weak = view;
  window->addSubview(view);
  // The window's list is now the view's one owner.
  view.reset();
  Finger finger(window);
  finger.down(CGPointMake(10, 10));
  // Ends the window's ownership in the middle of the touch. From here until the finger is lifted,
  // the touch itself keeps the view alive.
  weak.lock()->removeFromSuperview();
  ASSERT_FALSE(weak.expired());
  finger.up();
  EXPECT_TRUE(weak.expired());
}

TEST(WindowTest, KeyWindow) {
  auto first = std::make_shared<UIWindow>(CGRectMake(0, 0, 10, 10));
  auto second = std::make_shared<UIWindow>(CGRectMake(0, 0, 10, 10));
  // A new window starts hidden and shows only after makeKeyAndVisible.
  EXPECT_TRUE(first->isHidden());
  first->makeKeyAndVisible();
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), first);
  // Takes over as key window without showing itself; there is one key window at a time.
  second->makeKeyWindow();
  EXPECT_TRUE(second->isKeyWindow());
  EXPECT_FALSE(first->isKeyWindow());
  // The application does not own its key window, so destroying the window leaves null rather than
  // a kept or dangling one.
  second.reset();
  EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), nullptr);
}

TEST(AnimationTest, BlocksApplyAtOnceAndAreRecorded) {
  auto view = View(0, 0, 10, 10);
  UIView::beginAnimations(u"showSKeyboard");
  UIView::setAnimationDuration(0.1);
  UIView::setAnimationCurve(UIViewAnimationCurve::kLinear);
  // Takes effect at once, before the commit: the block records the name, duration and curve but
  // holds back no property change.
  view->setAlpha(0);
  EXPECT_EQ(view->alpha(), 0);
  UIView::commitAnimations();
  const auto animation = UIView::lastCommittedAnimation();
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->name, u"showSKeyboard");
  EXPECT_EQ(animation->duration, 0.1);
  EXPECT_EQ(animation->curve, UIViewAnimationCurve::kLinear);
  // Pins the enumerator's number, so reordering the curves fails here.
  EXPECT_EQ(static_cast<int>(animation->curve), 3);
}

TEST(DeviceTest, SystemVersionIsTheHostsSetting) {
  // Read before the change below, because the device object is shared and keeps the new version
  // for the rest of the process.
  EXPECT_EQ(UIDevice::currentDevice().systemVersion(), u"7.0");
  UIDevice::currentDevice().setSystemVersion(u"6.1.3");
  EXPECT_EQ(UIDevice::currentDevice().systemVersion(), u"6.1.3");
}

}  // namespace
}  // namespace uikit
