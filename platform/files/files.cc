#include "platform/files/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The access ACL of a file, carried from an old version to its new one, so
// that a rewrite gives no one a right and takes none away.
class AccessAcl {
 public:
  AccessAcl() = default;
  ~AccessAcl() {
    if (acl_ != nullptr) acl_free(acl_);
  }
  AccessAcl(const AccessAcl&) = delete;
  AccessAcl& operator=(const AccessAcl&) = delete;

  // Reads the ACL of the file open at fd, an O_PATH descriptor too (through
  // its DescriptorPath, as there is no call for such a descriptor). A file
  // without one reads as its mode; where the file system keeps none, there
  // is nothing to read and nothing to carry.
  bool Read(int fd) {
    acl_ = acl_get_file(DescriptorPath(fd).c_str(), ACL_TYPE_ACCESS);
    return acl_ != nullptr || errno == ENOTSUP;
  }

  // Gives the file open at fd the ACL read, its permission bits with it,
  // replacing whatever the file took from its folder when it was made.
  bool Apply(int fd) const { return acl_ == nullptr || acl_set_fd(fd, acl_) == 0; }

 private:
  acl_t acl_ = nullptr;
};

}  // namespace

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool KeepOwner(int fd, const struct stat& of) {
  if (fchown(fd, of.st_uid, of.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  // Not allowed to give the file away: the group may still be one of ours.
  return fchown(fd, static_cast<uid_t>(-1), of.st_gid) == 0 || errno == EPERM;
}

bool ReplaceFile(int folder, const std::string& name, std::string_view text, mode_t newMode) {
  // The old version is looked at through a descriptor that opens nothing, so
  // that whatever lies there is never opened.
  const UniqueFd oldFile(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  const bool exists = oldFile.get() >= 0;
  if (!exists && errno != ENOENT) return false;
  struct stat old;
  AccessAcl acl;
  if (exists &&
      (fstat(oldFile.get(), &old) != 0 || !S_ISREG(old.st_mode) || !acl.Read(oldFile.get()))) {
    return false;
  }
  const std::string temporary = name + ".new";
  if (unlinkat(folder, temporary.c_str(), 0) != 0 && errno != ENOENT) return false;
  const int fd =
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             exists ? 0600 : newMode);
  if (fd < 0) return false;
  // The ACL after the owner, whose rights it names, and the mode last, as a
  // change of owner clears the set-id bits and the ACL carries none.
  bool written =
      WriteAll(fd, text) &&
      (!exists || (KeepOwner(fd, old) && acl.Apply(fd) && fchmod(fd, old.st_mode & 07777) == 0)) &&
      fsync(fd) == 0;
  written = close(fd) == 0 && written;  // a failed close may have lost what was written
  if (written && renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) return true;
  const int error = errno;
  unlinkat(folder, temporary.c_str(), 0);
  errno = error;
  return false;
}

}  // namespace files
