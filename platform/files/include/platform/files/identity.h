// The file-system identity of a user, which a thread of root's takes on to
// work in that user's folder: every file it then reaches, makes, follows or
// gives away is checked by the system as that user's would be. Only the
// calling thread changes (the file-system user and group and the
// supplementary groups are the thread's own on Linux); the process's other
// threads keep their rights.
#ifndef PLATFORM_FILES_IDENTITY_H_
#define PLATFORM_FILES_IDENTITY_H_

#include <sys/types.h>

#include <vector>

namespace files {

struct Identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary
};

// The user whose file rights the calling thread works with: 0 for root's,
// which make it take on the identity of a folder's owner to work there.
uid_t ThreadFileUid();

// The group of a user nothing shows to belong to any group: the system's
// overflow group.
constexpr gid_t kOverflowGroup = 65534;

// The identity of user uid as the user database gives it: the user's own
// group and the groups the user belongs to. A user it does not know gets
// kOverflowGroup and no further groups, since no group can be shown to be
// theirs (the group of a file they own may be anyone's).
Identity IdentityOf(uid_t uid);

// Gives the calling thread identity's file rights while it lives, and the
// thread's own back when it goes. Without an identity (null) nothing
// changes.
class ActingAs {
 public:
  explicit ActingAs(const Identity* identity);
  // Aborts the process when the thread's own rights cannot be given back,
  // rather than let it go on with rights that are not its own.
  ~ActingAs();

  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;

  // False, with errno set and the thread's rights unchanged, when the
  // identity could not be taken on.
  bool ok() const { return ok_; }

 private:
  void GiveBack();

  bool ok_ = true;
  bool taken_ = false;
  uid_t ownUid_ = 0;
  gid_t ownGid_ = 0;
  std::vector<gid_t> ownGroups_;
};

}  // namespace files

#endif  // PLATFORM_FILES_IDENTITY_H_
