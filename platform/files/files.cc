#include "platform/files/files.h"

#include <errno.h>
#include <fcntl.h>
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

}  // namespace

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
  struct stat old;
  const bool exists = fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) return false;
  const std::string temporary = name + ".new";
  if (unlinkat(folder, temporary.c_str(), 0) != 0 && errno != ENOENT) return false;
  const int fd =
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             exists ? 0600 : newMode);
  if (fd < 0) return false;
  // The mode after the owner, as a change of owner clears the set-id bits.
  bool written = WriteAll(fd, text) &&
                 (!exists || (KeepOwner(fd, old) && fchmod(fd, old.st_mode & 07777) == 0)) &&
                 fsync(fd) == 0;
  written = close(fd) == 0 && written;  // a failed close may have lost what was written
  if (written && renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) return true;
  const int error = errno;
  unlinkat(folder, temporary.c_str(), 0);
  errno = error;
  return false;
}

}  // namespace files
