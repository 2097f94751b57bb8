#include "platform/files/identity.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace files {

namespace {

// setfsuid and setfsgid answer the value in force; -1, never valid, changes
// nothing.
uid_t FileUid() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }
gid_t FileGid() { return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))); }

// The system call itself: the C library's setgroups changes every thread.
bool SetThreadGroups(const std::vector<gid_t>& groups) {
  return syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

bool ThreadGroups(std::vector<gid_t>* groups) {
  const int n = getgroups(0, nullptr);
  if (n < 0) return false;
  groups->resize(static_cast<size_t>(n));
  return getgroups(n, groups->data()) == n;
}

}  // namespace

uid_t ThreadFileUid() { return FileUid(); }

Identity IdentityOf(uid_t uid) {
  Identity identity{uid, kOverflowGroup, {}};
  std::vector<char> buffer(1024);
  passwd entry;
  passwd* found = nullptr;
  int error;
  while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr) return identity;
  identity.gid = entry.pw_gid;
  int count = 16;
  while (true) {
    identity.groups.resize(static_cast<size_t>(count));
    const int previous = count;
    if (getgrouplist(entry.pw_name, entry.pw_gid, identity.groups.data(), &count) >= 0) break;
    if (count <= previous) count = previous * 2;  // the count needed, where it is given
  }
  identity.groups.resize(static_cast<size_t>(count));
  return identity;
}

ActingAs::ActingAs(const Identity* identity) {
  if (identity == nullptr) return;
  ownUid_ = FileUid();
  ownGid_ = FileGid();
  if (!ThreadGroups(&ownGroups_) || !SetThreadGroups(identity->groups)) {
    ok_ = false;
    return;
  }
  // From here on the groups are the identity's, and go back with the rest.
  setfsgid(identity->gid);
  setfsuid(identity->uid);
  taken_ = true;
  if (FileGid() != identity->gid || FileUid() != identity->uid) {
    GiveBack();
    errno = EPERM;
    ok_ = false;
  }
}

ActingAs::~ActingAs() {
  const int error = errno;  // what failed while acting stays readable
  GiveBack();
  errno = error;
}

void ActingAs::GiveBack() {
  if (!taken_) return;
  taken_ = false;
  // The user first: giving it back gives back root's file capabilities.
  setfsuid(ownUid_);
  setfsgid(ownGid_);
  if (FileUid() != ownUid_ || FileGid() != ownGid_ || !SetThreadGroups(ownGroups_)) {
    std::fputs("files::ActingAs: the thread's own file rights could not be given back\n", stderr);
    std::abort();
  }
}

}  // namespace files
