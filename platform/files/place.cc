#include "platform/files/place.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string_view>

namespace files {

namespace {

// As many links as the system follows on one way.
constexpr int kMaxLinks = 40;

// Puts the names of path in front of *names, in order; empty names and "."
// are no steps.
void PutInFront(std::string_view path, std::deque<std::string>* names) {
  std::deque<std::string> front;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") front.emplace_back(name);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  names->insert(names->begin(), front.begin(), front.end());
}

// The text of the link open at fd (O_PATH | O_NOFOLLOW).
bool ReadLink(int fd, std::string* target) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = readlinkat(fd, "", text.data(), text.size());
  if (n < 0) return false;
  if (static_cast<size_t>(n) == text.size() || n == 0) {
    errno = ENAMETOOLONG;
    return false;
  }
  text.resize(static_cast<size_t>(n));
  *target = std::move(text);
  return true;
}

// Whether the system keeps links in sticky folders anyone may write to
// from being followed by others (fs.protected_symlinks); it does where the
// setting cannot be read.
bool LinksProtected() {
  const UniqueFd setting(open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
  char value = '1';
  if (setting.get() >= 0 && read(setting.get(), &value, 1) != 1) value = '1';
  return value != '0';
}

// Whether the system lets follower follow a link in a folder: in a sticky
// folder anyone may write to, with links protected, only a link of the
// follower's own or of the folder's owner, so that nobody steers another
// user through such a folder.
bool MayFollow(const struct stat& folder, const struct stat& link, uid_t follower) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == follower || link.st_uid == folder.st_uid || !LinksProtected();
}

// Whether names, the steps left, end in a file's name rather than in a
// folder.
bool EndsInAFile(const std::deque<std::string>& names) {
  return !names.empty() && names.back() != "..";
}

// Whether a folder missing before the steps names may be made: not where a
// later ".." would leave it, since the system goes through no missing
// folder.
bool MayMake(const std::string& name, const std::deque<std::string>& names) {
  return name != ".." && std::find(names.begin(), names.end(), "..") == names.end();
}

UniqueFd OpenStart(bool absolute) {
  return UniqueFd(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool Place::Find(const std::string& path, bool makeFolders, const Identity* as) {
  owner_.reset();
  if (as != nullptr) owner_ = *as;
  std::deque<std::string> names;
  PutInFront(path, &names);
  return Walk(OpenStart(!path.empty() && path[0] == '/'), true, std::move(names), makeFolders);
}

bool Place::FindBeside(const Place& from, const std::string& name) {
  owner_ = from.owner_;
  std::deque<std::string> names;
  PutInFront(name, &names);
  return Walk(UniqueFd(fcntl(from.folder(), F_DUPFD_CLOEXEC, 0)), false, std::move(names), false);
}

bool Place::Walk(UniqueFd folder, bool meetStart, std::deque<std::string> names, bool makeFolders) {
  folder_ = UniqueFd(-1);
  name_.clear();
  if (!EndsInAFile(names)) {
    errno = EISDIR;
    return false;
  }
  const uid_t ownUid = ThreadFileUid();
  std::optional<ActingAs> acting;
  if (owner_) {
    acting.emplace(&*owner_);
    if (!acting->ok()) return false;
  }
  // Takes on the identity of whoever owns what was met, the first time it is
  // not root's while the thread works with root's rights; refuses anything
  // of a second user's.
  const auto meet = [&](const struct stat& st) {
    if (ownUid != 0 || st.st_uid == 0) return true;
    if (owner_) {
      if (st.st_uid == owner_->uid) return true;
      errno = EACCES;
      return false;
    }
    owner_ = IdentityOf(st.st_uid);
    acting.emplace(&*owner_);
    return acting->ok();
  };
  struct stat folderStat;
  if (folder.get() < 0 || fstat(folder.get(), &folderStat) != 0 ||
      (meetStart && !meet(folderStat))) {
    return false;
  }
  int links = 0;
  std::string name;
  while (!names.empty()) {
    name = std::move(names.front());
    names.pop_front();
    const bool last = names.empty();
    // The step is opened before it is looked at, so that what is looked at
    // is what is taken: nothing can be swapped in between.
    UniqueFd step(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (step.get() < 0 && errno == ENOENT && !last && makeFolders && MayMake(name, names)) {
      if (mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return false;
      step = UniqueFd(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (step.get() < 0) {
      if (errno != ENOENT || !last) return false;
      break;  // a file yet to be made
    }
    struct stat st;
    if (fstat(step.get(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      if (!MayFollow(folderStat, st, owner_ ? owner_->uid : ownUid)) {
        errno = EACCES;
        return false;
      }
      if (!meet(st)) return false;
      if (++links > kMaxLinks) {
        errno = ELOOP;
        return false;
      }
      std::string target;
      if (!ReadLink(step.get(), &target)) return false;
      PutInFront(target, &names);
      if (!EndsInAFile(names)) {
        errno = EISDIR;
        return false;
      }
      if (target[0] == '/') {
        folder = OpenStart(true);
        if (folder.get() < 0 || fstat(folder.get(), &folderStat) != 0) return false;
      }
      continue;
    }
    // The file, of whatever kind (its users check that), is no step: a
    // user's file in root's folder cannot be moved by the user.
    if (last) break;
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    if (!meet(st)) return false;
    folder = std::move(step);
    folderStat = st;
  }
  folder_ = std::move(folder);
  name_ = std::move(name);
  return true;
}

bool Place::Run(const std::function<bool(int folder, const std::string& name)>& work) const {
  const ActingAs acting(owner());
  return acting.ok() && work(folder(), name());
}

bool WorkIn(const std::string& path, bool makeFolders, const Identity* as,
            const std::function<bool(int folder, const std::string& name)>& work) {
  Place place;
  return place.Find(path, makeFolders, as) && place.Run(work);
}

}  // namespace files
