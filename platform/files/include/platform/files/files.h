// Files that outside hands may have made into anything: descriptors closed
// by their owner, and a file rewritten by writing a new one beside it and
// renaming it over the old, so that a failed write leaves the old content
// whole.
#ifndef PLATFORM_FILES_FILES_H_
#define PLATFORM_FILES_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace files {

// Closes a file descriptor (none when negative) when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Replaces *path with the file it names once its symbolic links are
// followed (at most 40, as the system does), which need not exist. False,
// leaving *path somewhere on the way, for a loop of links or a link that
// cannot be read.
bool FollowLinks(std::string* path);

// Gives the file open at fd the owner and group in of, as far as the
// process may: root (the right to change owners) gives both; any other
// process leaves itself the owner, and gives the group when it belongs to
// that group. False for any failure but that of a change not allowed.
bool KeepOwner(int fd, const struct stat& of);

// Replaces the file at path, which is no symbolic link, with text: written
// to "<path>.new", made afresh so that nothing left under that name is
// opened, given the old file's owner and group (KeepOwner) and then its
// mode (newMode, as the process makes files, when there was none), synced,
// and renamed over path. Only a regular file is replaced, and nothing but
// the new file is opened, so nothing can block. False, with the old file as
// it was and no new file left, when anything fails.
bool ReplaceFile(const std::string& path, std::string_view text, mode_t newMode);

}  // namespace files

#endif  // PLATFORM_FILES_FILES_H_
