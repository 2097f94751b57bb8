#include "mobile-keyboard/qel_web_keyboard.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/foundation/notification_center.h"

namespace tastra {
namespace {

using foundation::Notification;
using foundation::NotificationCenter;
using foundation::UserInfo;

constexpr char16_t kUICommand[] = u"TOVAKUICommandWillShowNotification";
constexpr char16_t kKeyboard[] = u"kTOVAKKeyboardWillShowNotification";

// Records every post of the two names the bridge posts when it is made,
// from before the first test on, so that the bridge's posts are seen
// whichever test makes it.
class CreationPosts : public testing::Environment {
 public:
  void SetUp() override {
    for (const char16_t* name : {kUICommand, kKeyboard}) {
      NotificationCenter::defaultCenter().addObserver(
          this, [this](const Notification& n) { posts.push_back(n); }, name, nullptr);
    }
  }
  void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

  std::vector<Notification> posts;
};

CreationPosts* const creationPosts =
    static_cast<CreationPosts*>(testing::AddGlobalTestEnvironment(new CreationPosts));

std::vector<Notification> PostsFrom(const void* sender) {
  std::vector<Notification> posts;
  for (const Notification& n : creationPosts->posts) {
    if (n.object == sender) posts.push_back(n);
  }
  return posts;
}

// A host's own keyboards and UI commands close when the bridge is made: it
// posts the UI-command notification with present type 0, then the keyboard
// notification, both with itself as the sender, once.
TEST(QELWebKeyboardTest, TellsTheHostsOtherKeyboardsToCloseWhenMade) {
  const QELWebKeyboard* bridge = &QELWebKeyboard::shareInstance();
  const std::vector<Notification> posts = PostsFrom(bridge);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].name, kUICommand);
  EXPECT_EQ(posts[0].userInfo,
            std::optional<UserInfo>(UserInfo{{u"TOVAKUICommandPresentTypeKey", 0}}));
  EXPECT_EQ(posts[1].name, kKeyboard);
  EXPECT_EQ(posts[1].userInfo, std::nullopt);

  EXPECT_EQ(&QELWebKeyboard::shareInstance(), bridge);
  EXPECT_EQ(PostsFrom(bridge).size(), 2u) << "posted only when made";
}

}  // namespace
}  // namespace tastra
