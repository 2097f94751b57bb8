// The registration store: a tree of keys under the classes root, each with
// named text values (the name "" is the key's default value) and subkeys,
// kept in one file. Names are compared without regard to ASCII letter case
// and keep the case they were written with; a key path joins names with "\".
//
// The file lives where the environment variable COM_REGISTRY says, else at
// $XDG_CONFIG_HOME/com/registry, else at ~/.config/com/registry. It is
// replaced whole on every change, under a lock ("<store>.lock" beside it,
// which anyone who may change the store may take), so readers never see
// half a change and concurrent changes are never lost. A store reached
// through symbolic links is locked and replaced where the links lead,
// keeping its owner, group, access ACL and mode; the links stay. Root
// working with a store in another user's folder works as that user
// (files::Place): what it reads, makes and rewrites there is what the user
// could, and what it makes is the user's; the lock is reached the same way.
//
// File format: "[PATH]" opens a key; "@=\"TEXT\"" is its default value and
// "\"NAME\"=\"TEXT\"" a named one, with \\, \", \n and \r escapes; lines
// starting with "#" are comments. A key is written on a line of its own only
// where it holds values or has no subkeys; one with subkeys exists through
// them. Only a regular file is read. A store larger than kMaxStoreSize, with
// a line longer than kMaxLineLength, or with a key deeper than kMaxKeyDepth
// or named longer than kMaxKeyNameLength is refused, so that no reader
// follows a hostile file's size or depth.
#ifndef PLATFORM_COM_REGISTRY_H_
#define PLATFORM_COM_REGISTRY_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/base.h"

namespace com {

// The most names a key path in the store may hold.
constexpr size_t kMaxKeyDepth = 512;
// The longest key name, in bytes.
constexpr size_t kMaxKeyNameLength = 255;
// The largest store file, and its longest line (without its line end). The
// keys of a store this large can take some thirty times its size in memory.
constexpr size_t kMaxStoreSize = 16 << 20;
constexpr size_t kMaxLineLength = 1 << 20;

struct NameLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};

class RegistryKey {
 public:
  using Values = std::map<std::string, std::string, NameLess>;
  using Subkeys = std::map<std::string, std::unique_ptr<RegistryKey>, NameLess>;

  RegistryKey() = default;
  // Frees the subtree without recursion, whatever its depth.
  ~RegistryKey();
  RegistryKey(RegistryKey&&) = default;
  RegistryKey& operator=(RegistryKey&&) = default;

  // The key at path below this one, or null.
  RegistryKey* Find(std::string_view path);
  const RegistryKey* Find(std::string_view path) const;
  // The key at path, made with every missing key on the way. Null when a
  // name is empty, holds a control character or is longer than
  // kMaxKeyNameLength.
  RegistryKey* Create(std::string_view path);
  // Removes the key at path with everything below it; false when there is none.
  bool Remove(std::string_view path);

  // The value of that name, or null.
  const std::string* Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string text);
  bool RemoveValue(std::string_view name);

  const Values& values() const { return values_; }
  const Subkeys& subkeys() const { return subkeys_; }

 private:
  Values values_;
  Subkeys subkeys_;
};

class Registry {
 public:
  // Where the store file is.
  static std::string Location();

  // The whole store as it is now (empty when the file does not exist yet),
  // as the process takes classes and type libraries from it. A thread with
  // root's file rights takes nothing from a store that is not all root's,
  // its file and every folder and link on its way: such a store reads as
  // empty, so that the classes a user registers are not registered for root
  // and no user chooses the code root runs. REGDB_E_READREGDB when it
  // cannot be read, is no regular file, is malformed or goes beyond the
  // bounds above.
  static HRESULT Read(RegistryKey* root);

  // Reads the store, applies change and writes the result back, all under an
  // exclusive lock. Nothing is written when change fails; its result is
  // returned. REGDB_E_READREGDB or REGDB_E_WRITEREGDB when the file cannot
  // be read or written; REGDB_E_WRITEREGDB, with nothing written, when the
  // change made a store beyond the bounds above, which would not be read
  // back.
  static HRESULT Update(const std::function<HRESULT(RegistryKey& root)>& change);
};

}  // namespace com

#endif  // PLATFORM_COM_REGISTRY_H_
