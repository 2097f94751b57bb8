// Files that outside hands may have made into anything: descriptors closed
// by their owner, and a file rewritten by writing a new one beside it and
// renaming it over the old, so that a failed write leaves the old content
// whole. Where a file is, and with whose rights it is worked on, is a Place
// (place.h).
#ifndef PLATFORM_FILES_FILES_H_
#define PLATFORM_FILES_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

namespace files {

// Closes a file descriptor (none when negative) when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A name that reaches the file open at fd, an O_PATH descriptor too (under
// /proc/self/fd), for the calls that take a name rather than a descriptor.
std::string DescriptorPath(int fd);

// Gives the file open at fd the owner and group in of, as far as the
// process may: root (the right to change owners) gives both; any other
// process leaves itself the owner, and gives the group when it belongs to
// that group. False for any failure but that of a change not allowed.
bool KeepOwner(int fd, const struct stat& of);

// Replaces the file name in the open folder, a regular file or none, with
// text. The new version is written to "<name>.new", made afresh so that
// nothing left under that name is opened, synced, and renamed over name.
// Replacing a file, the new version is made private (0600) and only once
// written given the old one's owner and group (KeepOwner), then its access
// ACL and its mode, so that no one it was not for can open it meanwhile and
// no one gains or loses a right through the rewrite; a file made anew gets
// newMode, as the process makes files. Nothing but the new version is
// opened, so nothing can block. False, with the old file as it was and no
// new version left, when anything fails or name is no regular file.
bool ReplaceFile(int folder, const std::string& name, std::string_view text, mode_t newMode);

}  // namespace files

#endif  // PLATFORM_FILES_FILES_H_
