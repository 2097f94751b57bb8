/*
 * Runs NotificationCenter through delivery, order, removal and changes made from inside handlers.
 * Where several handlers are followed, each appends its mark to a string, so that one comparison
 * shows who ran, how often and in which order. Senders and observers count by address alone; the
 * values of the ints are never read.
 */
#include "platform/foundation/notification_center.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace foundation {
namespace {

const std::u16string kName = u"SampleNotification";
const std::u16string kOther = u"OtherNotification";

// Two senders and two observers, identified by their addresses.
int senderA, senderB, observer1, observer2;

TEST(NotificationCenterTest, DeliversByNameAndSender) {
  struct Case {
    const char* what;
    const void* registeredFor;  // null: any sender
    std::u16string postedName;
    const void* postedBy;
    bool delivered;
  };
  // Name and sender must both match, and a null registered sender accepts any poster, a null one
  // included. The reverse does not hold: a registration for senderA is not reached by a post with
  // a null sender.
  const Case cases[] = {
      {"any sender, name matches", nullptr, kName, &senderA, true},
      {"any sender, null sender", nullptr, kName, nullptr, true},
      {"any sender, other name", nullptr, kOther, &senderA, false},
      {"one sender, that sender", &senderA, kName, &senderA, true},
      {"one sender, another", &senderA, kName, &senderB, false},
      {"one sender, null sender", &senderA, kName, nullptr, false},
  };
  for (const Case& c : cases) {
    // A new center for each case, so that no registration of an earlier case can answer.
    NotificationCenter center;
    std::vector<Notification> seen;
    center.addObserver(
        &observer1, [&](const Notification& n) { seen.push_back(n); }, kName, c.registeredFor);
    center.postNotificationName(c.postedName, c.postedBy, UserInfo{{u"Key", 7}});
    // Stops the test on a wrong count, since seen[0] is read below.
    ASSERT_EQ(seen.size(), c.delivered ? 1u : 0u) << c.what;
    if (c.delivered) {
      EXPECT_EQ(seen[0].name, kName);
      EXPECT_EQ(seen[0].object, c.postedBy);
      ASSERT_TRUE(seen[0].userInfo);
      EXPECT_EQ(seen[0].userInfo->at(u"Key"), 7);
    }
  }
}

TEST(NotificationCenterTest, RunsObserversSynchronouslyInRegistrationOrder) {
  NotificationCenter center;
  std::string order;
  center.addObserver(
      &observer1, [&](const Notification&) { order += "1"; }, kName, nullptr);
  center.addObserver(
      &observer2, [&](const Notification&) { order += "2"; }, kName, &senderA);
  center.addObserver(
      &observer1, [&](const Notification&) { order += "3"; }, kName, nullptr);
  center.postNotificationName(kName, &senderA);
  EXPECT_EQ(order, "123") << "all ran before the post returned";
  center.postNotificationName(kName, nullptr);
  // The second post has no sender, so the registration for senderA is passed over and just "13" is
  // added.
  EXPECT_EQ(order, "12313");
}

TEST(NotificationCenterTest, RemovesAllOrSomeRegistrationsOfAnObserver) {
  NotificationCenter center;
  std::string seen;
  center.addObserver(
      &observer1, [&](const Notification&) { seen += "a"; }, kName, nullptr);
  center.addObserver(
      &observer1, [&](const Notification&) { seen += "b"; }, kOther, nullptr);
  center.addObserver(
      &observer1, [&](const Notification&) { seen += "c"; }, kName, &senderA);
  center.addObserver(
      &observer2, [&](const Notification&) { seen += "d"; }, kName, nullptr);

  // Naming senderB must not touch the registrations made for any sender, so "a" still answers the
  // next post.
  center.removeObserver(&observer1, kName, &senderB);  // no such registration
  center.postNotificationName(kName, &senderA);
  EXPECT_EQ(seen, "acd");

  // Takes away "c" alone: "a" has the same observer and name but was registered with a null
  // sender.
  center.removeObserver(&observer1, kName, &senderA);
  seen.clear();
  center.postNotificationName(kName, &senderA);
  EXPECT_EQ(seen, "ad");

  // With a null sender the removal goes by observer and name, which takes "a". "b" stays because
  // its name is kOther, and it answers the second post below.
  center.removeObserver(&observer1, kName, nullptr);
  seen.clear();
  center.postNotificationName(kName, &senderA);
  center.postNotificationName(kOther, &senderA);
  EXPECT_EQ(seen, "db");

  // Without a name, whatever observer1 still has goes, here "b"; "d" belongs to observer2 and
  // stays.
  center.removeObserver(&observer1);
  seen.clear();
  center.postNotificationName(kName, &senderA);
  center.postNotificationName(kOther, &senderA);
  EXPECT_EQ(seen, "d");
}

TEST(NotificationCenterTest, HandlersMayPostAndChangeRegistrations) {
  NotificationCenter center;
  std::string seen;
  // A handler that posts a second notification sees it handled before the
  // first post returns, as the keyboard's change handler relies on.
  center.addObserver(
      &observer1,
      [&](const Notification&) {
        seen += "<";
        center.postNotificationName(kOther, &senderA);
        seen += ">";
      },
      kName, nullptr);
  center.addObserver(
      &observer1, [&](const Notification&) { seen += "other"; }, kOther, nullptr);
  // The first handler of observer2 removes observer2's second one, which is
  // then not called by the delivery already under way; it also adds one,
  // which sees the next post only.
  center.addObserver(
      &observer2,
      [&](const Notification&) {
        seen += "x";
        // This matches the running handler's own registration as well as the one that would append
        // "removed".
        center.removeObserver(&observer2, kName, nullptr);
        center.addObserver(
            &observer2, [&](const Notification&) { seen += "new"; }, kName, nullptr);
      },
      kName, nullptr);
  center.addObserver(
      &observer2, [&](const Notification&) { seen += "removed"; }, kName, nullptr);

  // The center picks its four-entry list's three kName matches before any handler runs: the nested
  // post writes "other" between the brackets, "x" follows, and the third match is skipped as
  // removed. "new" was not in the list when the matches were picked.
  center.postNotificationName(kName, &senderA);
  EXPECT_EQ(seen, "<other>x");
  seen.clear();
  // "x" removed itself during the first post, so "new" alone answers for observer2.
  center.postNotificationName(kName, &senderA);
  EXPECT_EQ(seen, "<other>new");
}

TEST(NotificationCenterTest, DefaultCenterIsOneObject) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace foundation
