// Where a file is, found once: the folder that holds it (or would hold it),
// opened, the file's name there, and whose rights apply there. Everything
// done with the file afterwards is done relative to that open folder, so
// that no name swapped or linked on the way meanwhile can send it into
// another folder.
//
// A thread with root's file rights that meets, on its way, a folder or link
// that is not root's takes on its owner's identity (IdentityOf) for the rest
// of the way and for the work in the place: in a user's folder it reaches,
// makes, follows and gives away only what that user could. It never takes
// root's rights back on the way, and one user's say never sends it into
// another user's files: once it works as a user, any folder or link of
// another user (root's apart) ends the way with EACCES.
#ifndef PLATFORM_FILES_PLACE_H_
#define PLATFORM_FILES_PLACE_H_

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/files.h"
#include "platform/files/identity.h"

namespace files {

class Place {
 public:
  Place() = default;

  // Finds the place of the file at path (a relative path from the current
  // folder, which counts as met), following links as the system does, the
  // file's own links too: the place is where they lead, so a file reached
  // through links is worked on where it is and its links stay. With
  // makeFolders, folders missing on the way are made (with the mode 0777
  // less the process's mask), but none that a later ".." would leave, as
  // the system goes through no missing folder. False with errno set when the
  // way cannot be gone: ENOENT for a missing folder, ELOOP for more than 40
  // links, EACCES for what the rights in force do not reach, a folder or
  // link of a second user, or a link in a sticky world-writable folder that
  // neither its follower nor the folder's owner made.
  //
  // as, when not null, is the identity a thread with root's rights walks
  // with from the first step: a path that a file names is walked with the
  // rights that file was read with (the owner() of its place), so that a
  // user's file sends root only where the user could go.
  bool Find(const std::string& path, bool makeFolders, const Identity* as);

  // Finds the place of the file name beside from's, in from's folder, as
  // Find would go on from there: name's links are followed with the rights
  // from took on its way. False with errno set as for Find.
  bool FindBeside(const Place& from, const std::string& name);

  // The open folder (O_PATH), for the *at calls.
  int folder() const { return folder_.get(); }
  // The file's name in it: no link, though it may not exist.
  const std::string& name() const { return name_; }
  // Whose rights the work in the place takes (ActingAs), or null for the
  // thread's own.
  const Identity* owner() const { return owner_ ? &*owner_ : nullptr; }

  // Runs work(folder(), name()) with owner()'s rights, given back when work
  // returns. False, with errno set, when they cannot be taken; otherwise what
  // work returns.
  bool Run(const std::function<bool(int folder, const std::string& name)>& work) const;

 private:
  // Goes the steps names from the open folder with the rights in owner_,
  // taking them on at the first folder or link of a user's where there are
  // none yet; meetStart says whether the folder itself is met first.
  bool Walk(UniqueFd folder, bool meetStart, std::deque<std::string> names, bool makeFolders);

  UniqueFd folder_{-1};
  std::string name_;
  std::optional<Identity> owner_;
};

// Finds the place of path (Place::Find, walked with as) and runs
// work(folder, name) there with the rights of whose it is, given back when
// work returns. False, with errno set, when the place is not found or its
// rights cannot be taken; otherwise what work returns.
bool WorkIn(const std::string& path, bool makeFolders, const Identity* as,
            const std::function<bool(int folder, const std::string& name)>& work);

}  // namespace files

#endif  // PLATFORM_FILES_PLACE_H_
