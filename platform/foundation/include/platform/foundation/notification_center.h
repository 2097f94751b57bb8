// Notifications by name, through a center (the process's default one or one
// of the caller's own): a sender posts a named notification with itself as
// the object and an optional user-info dictionary; every observer registered
// for that name, and for that sender or for any sender, runs at once on the
// posting thread, in the order of registration, before the post returns.
#ifndef PLATFORM_FOUNDATION_NOTIFICATION_CENTER_H_
#define PLATFORM_FOUNDATION_NOTIFICATION_CENTER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// The user info of the notifications this system exchanges: integers by key.
using UserInfo = std::map<std::u16string, int64_t>;

struct Notification {
  std::u16string name;
  // The sender, compared by identity only; never dereferenced here.
  const void* object = nullptr;
  std::optional<UserInfo> userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  // The process's one center.
  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Registers `handler` for the notifications named `name` from `object`, or
  // from any sender when `object` is null. `observer` identifies the
  // registration for removal; it is not dereferenced. Registering the same
  // observer twice gives two registrations.
  void addObserver(const void* observer, Handler handler, const std::u16string& name,
                   const void* object);

  // Removes every registration of `observer`; or only those for `name` and
  // `object` (null: whatever sender they were made for). A registration
  // removed while a notification is being delivered is not called after the
  // removal, even by that delivery. Safe to call from a handler.
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::u16string& name, const void* object);

  // Delivers the notification synchronously to the registrations that match
  // when the post begins. Handlers may post, add and remove observers; those
  // added during a delivery see the next post only. An exception from a
  // handler reaches the poster and ends the delivery.
  void postNotification(const Notification& notification);
  void postNotificationName(const std::u16string& name, const void* object,
                            std::optional<UserInfo> userInfo = std::nullopt);

 private:
  struct Registration;

  std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_NOTIFICATION_CENTER_H_
