#include "platform/files/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace files {

namespace {

constexpr int kMaxLinks = 40;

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

bool FollowLinks(std::string* path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code error;
    const std::filesystem::path to = std::filesystem::read_symlink(*path, error);
    if (error == std::errc::invalid_argument || error == std::errc::no_such_file_or_directory) {
      return true;  // no link, or nothing there yet
    }
    if (error) return false;
    *path = (std::filesystem::path(*path).parent_path() / to).string();
  }
  return false;
}

bool KeepOwner(int fd, const struct stat& of) {
  if (fchown(fd, of.st_uid, of.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  // Not allowed to give the file away: the group may still be one of ours.
  return fchown(fd, static_cast<uid_t>(-1), of.st_gid) == 0 || errno == EPERM;
}

bool ReplaceFile(const std::string& path, std::string_view text, mode_t newMode) {
  struct stat old;
  const bool exists = lstat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) return false;
  const std::string temporary = path + ".new";
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newMode);
  if (fd < 0) return false;
  // The mode after the owner, as a change of owner clears the set-id bits.
  bool written = WriteAll(fd, text) &&
                 (!exists || (KeepOwner(fd, old) && fchmod(fd, old.st_mode & 07777) == 0)) &&
                 fsync(fd) == 0;
  written = close(fd) == 0 && written;  // a failed close may have lost what was written
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace files
