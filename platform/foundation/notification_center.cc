/*
 * Delivers notifications on the posting thread, in the order of registration. The list is guarded
 * by mutex_ and holds shared pointers, so a post can copy the matching entries, let go of the lock
 * and call them one by one. Removal takes an entry off the list and also marks it removed, which
 * is how a post already under way learns to pass it over.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <utility>

namespace foundation {

struct NotificationCenter::Registration {
  const void* observer;
  Handler handler;
  std::u16string name;
  const void* object;
  bool removed = false;  // guarded by the center's mutex
};

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(const void* observer, Handler handler,
                                     const std::u16string& name, const void* object) {
  // Built before the lock is taken. Duplicates are not looked for: an observer added twice is
  // called twice.
  auto registration =
      std::make_shared<Registration>(Registration{observer, std::move(handler), name, object});
  std::lock_guard<std::mutex> lock(mutex_);
  registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto gone = [observer](const std::shared_ptr<Registration>& r) {
    if (r->observer != observer) return false;
    // remove_if applies the predicate once to each element, so the mark and the erasure below
    // happen under the same lock.
    r->removed = true;
    return true;
  };
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(), gone),
                       registrations_.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::u16string& name,
                                        const void* object) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto gone = [&](const std::shared_ptr<Registration>& r) {
    if (r->observer != observer || r->name != name) return false;
    // A null object here means any sender; a given one leaves the registrations made with a null
    // object in place.
    if (object != nullptr && r->object != object) return false;
    r->removed = true;
    return true;
  };
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(), gone),
                       registrations_.end());
}

void NotificationCenter::postNotification(const Notification& notification) {
  // Handlers run without the lock held, so that they may post and register.
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Registration>& r : registrations_) {
      if (r->name == notification.name &&
          (r->object == nullptr || r->object == notification.object)) {
        matching.push_back(r);
      }
    }
  }
  // The pointers in matching keep a handler alive while it runs, even when it removes its own
  // registration.
  for (const std::shared_ptr<Registration>& r : matching) {
    {
      // Locked anew for each handler, so that a removal made by an earlier handler of this post is
      // seen.
      std::lock_guard<std::mutex> lock(mutex_);
      if (r->removed) continue;
    }
    r->handler(notification);
  }
}

void NotificationCenter::postNotificationName(const std::u16string& name, const void* object,
                                              std::optional<UserInfo> userInfo) {
  postNotification(Notification{name, object, std::move(userInfo)});
}

}  // namespace foundation
