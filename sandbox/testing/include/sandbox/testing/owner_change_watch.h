// For tests: every file the process gives an owner (fchown) while a watch
// lives is tried then by another user, to see whether the user could open it
// for reading at that moment. A rewrite gives its new version the old one's
// owner once it holds the new text, so a file open to others then has let
// them keep a descriptor on text that was not for them.
//
// The watch stands in front of the C library's fchown for the whole test
// executable, shared libraries of its own included.
#ifndef SANDBOX_TESTING_OWNER_CHANGE_WATCH_H_
#define SANDBOX_TESTING_OWNER_CHANGE_WATCH_H_

#include <mutex>
#include <string>
#include <vector>

#include "sandbox/testing/as_user.h"

namespace sandbox {

struct OwnerChange {
  std::string path;  // the file, when it was given an owner
  bool openToOther;  // the other user could open it for reading then
};

class OwnerChangeWatch {
 public:
  // Watches until it goes, trying files as other. One watch at a time.
  explicit OwnerChangeWatch(User other);
  ~OwnerChangeWatch();
  OwnerChangeWatch(const OwnerChangeWatch&) = delete;
  OwnerChangeWatch& operator=(const OwnerChangeWatch&) = delete;

  std::vector<OwnerChange> changes() const;

  // Called for each file given an owner while watched.
  void Seen(int fd);

 private:
  const User other_;
  mutable std::mutex mutex_;
  std::vector<OwnerChange> changes_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_OWNER_CHANGE_WATCH_H_
