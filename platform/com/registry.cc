#include "platform/com/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/identity.h"
#include "platform/files/place.h"

namespace com {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyNameLength) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
  }
  return true;
}

// The names of a path.
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  while (true) {
    const size_t sep = path.find('\\');
    names.push_back(path.substr(0, sep));
    if (sep == std::string_view::npos) return names;
    path.remove_prefix(sep + 1);
  }
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + '"';
}

// Reads a quoted text at *pos; false when it is malformed.
bool Unquote(std::string_view line, size_t* pos, std::string* text) {
  if (*pos >= line.size() || line[*pos] != '"') return false;
  text->clear();
  for (size_t i = *pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c == '\\') {
      if (++i == line.size()) return false;
      switch (line[i]) {
        case '\\':
        case '"':
          c = line[i];
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        default:
          return false;
      }
    }
    *text += c;
  }
  return false;
}

// Adds a line to the store's text; false when the line or the text would
// then be too long to be read back.
bool AddLine(const std::string& line, std::string* out) {
  if (line.size() > kMaxLineLength || out->size() + line.size() + 1 > kMaxStoreSize) return false;
  *out += line;
  *out += '\n';
  return true;
}

// The store's text, key by key in order; false when a key is deeper than
// kMaxKeyDepth or the text holds more than a reader takes, as the file would
// then not be read back.
bool Write(const RegistryKey& root, std::string* out) {
  struct Pending {
    const RegistryKey* key;
    std::string path;
    size_t depth;
  };
  std::vector<Pending> pending{{&root, "", 0}};
  while (!pending.empty()) {
    Pending item = std::move(pending.back());
    pending.pop_back();
    if (item.depth > kMaxKeyDepth) return false;
    const RegistryKey& key = *item.key;
    const auto& subkeys = key.subkeys();
    // A key with subkeys exists through them: writing its path on a line of
    // its own again for every level would make the text grow with the square
    // of the depth.
    if (!key.values().empty() || (!item.path.empty() && subkeys.empty())) {
      if (!AddLine("[" + item.path + "]", out)) return false;
      for (const auto& [name, text] : key.values()) {
        if (!AddLine((name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(text), out)) {
          return false;
        }
      }
    }
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
      pending.push_back({it->second.get(),
                         item.path.empty() ? it->first : item.path + "\\" + it->first,
                         item.depth + 1});
    }
  }
  return true;
}

// Reads one line of the store into root; *current is the key the line's
// values go to. False when the line is malformed or its key too deep.
bool ParseLine(std::string_view line, RegistryKey* root, RegistryKey** current) {
  if (line.empty() || line[0] == '#') return true;
  if (line[0] == '[') {
    if (line.size() < 2 || line.back() != ']') return false;
    const std::string_view path = line.substr(1, line.size() - 2);
    if (static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) >= kMaxKeyDepth) {
      return false;
    }
    *current = path.empty() ? root : root->Create(path);
    return *current != nullptr;
  }
  std::string name, text;
  size_t pos = 1;
  if (line[0] != '@') {
    pos = 0;
    if (!Unquote(line, &pos, &name) || name.empty()) return false;
  }
  if (pos >= line.size() || line[pos++] != '=' || !Unquote(line, &pos, &text) ||
      pos != line.size()) {
    return false;
  }
  (*current)->SetValue(name, std::move(text));
  return true;
}

// Reads the store file name in folder into root, a line at a time. Only a
// regular file is opened, without blocking and without following a link,
// and no more of it is read than a store may hold. With rootsOnly, a file
// that is not root's is taken as empty.
HRESULT ReadFile(int folder, const std::string& name, bool rootsOnly, RegistryKey* root) {
  const files::UniqueFd in(
      openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) return errno == ENOENT ? S_OK : REGDB_E_READREGDB;
  struct stat st;
  if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uintmax_t>(st.st_size) > kMaxStoreSize) {
    return REGDB_E_READREGDB;
  }
  if (rootsOnly && st.st_uid != 0) return S_OK;
  RegistryKey* current = root;
  std::string line;
  size_t total = 0;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return REGDB_E_READREGDB;
    if (n == 0) break;
    total += static_cast<size_t>(n);
    if (total > kMaxStoreSize) return REGDB_E_READREGDB;  // grew since it was measured
    std::string_view chunk(buffer, static_cast<size_t>(n));
    while (!chunk.empty()) {
      const size_t end = chunk.find('\n');
      line.append(chunk.substr(0, end));
      if (line.size() > kMaxLineLength) return REGDB_E_READREGDB;
      if (end == std::string_view::npos) break;
      if (!ParseLine(line, root, &current)) return REGDB_E_READREGDB;
      line.clear();
      chunk.remove_prefix(end + 1);
    }
  }
  return ParseLine(line, root, &current) ? S_OK : REGDB_E_READREGDB;
}

// Locks the store at place for a change, holding the lock in *lock: the
// file "<store>.lock" beside it, opened read-only (which flock takes), so
// that whoever may change the store may lock it. A lock is made only where
// none is, never through a link; a new one is private until it has the
// store's owner and group and its mode without execution, which lets
// everyone who may change the store read it. One already there is only
// opened, at lockPlace (where its links lead, found as the store was) and
// with the rights taken on the way there.
HRESULT LockStore(const files::Place& place, const files::Place& lockPlace, files::UniqueFd* lock) {
  struct stat store;
  const bool exists =
      fstatat(place.folder(), place.name().c_str(), &store, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return REGDB_E_WRITEREGDB;
  if (exists && !S_ISREG(store.st_mode)) return REGDB_E_READREGDB;
  const std::string name = place.name() + ".lock";
  *lock = files::UniqueFd(openat(place.folder(), name.c_str(),
                                 O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 exists ? 0600 : 0644));
  if (lock->get() >= 0) {
    if (exists &&
        !(files::KeepOwner(lock->get(), store) && fchmod(lock->get(), store.st_mode & 0666) == 0)) {
      unlinkat(place.folder(), name.c_str(), 0);
      return REGDB_E_WRITEREGDB;
    }
  } else if (errno == EEXIST) {
    if (!lockPlace.Run([lock](int folder, const std::string& lockName) {
          *lock = files::UniqueFd(openat(
              folder, lockName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
          return lock->get() >= 0;
        })) {
      return REGDB_E_WRITEREGDB;
    }
  }
  if (lock->get() < 0) return REGDB_E_WRITEREGDB;
  while (flock(lock->get(), LOCK_EX) != 0) {
    if (errno != EINTR) return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

}  // namespace

RegistryKey::~RegistryKey() {
  // Keys are taken out of their parents before they die, so that no
  // destructor finds anything below it to free.
  std::vector<std::unique_ptr<RegistryKey>> pending;
  const auto takeSubkeys = [&pending](Subkeys& subkeys) {
    for (auto& entry : subkeys) pending.push_back(std::move(entry.second));
    subkeys.clear();
  };
  takeSubkeys(subkeys_);
  while (!pending.empty()) {
    std::unique_ptr<RegistryKey> key = std::move(pending.back());
    pending.pop_back();
    takeSubkeys(key->subkeys_);
  }
}

bool NameLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

RegistryKey* RegistryKey::Find(std::string_view path) {
  return const_cast<RegistryKey*>(static_cast<const RegistryKey*>(this)->Find(path));
}

const RegistryKey* RegistryKey::Find(std::string_view path) const {
  const RegistryKey* key = this;
  for (std::string_view name : Names(path)) {
    const auto it = key->subkeys_.find(name);
    if (it == key->subkeys_.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

RegistryKey* RegistryKey::Create(std::string_view path) {
  const std::vector<std::string_view> names = Names(path);
  for (std::string_view name : names) {
    if (!ValidName(name)) return nullptr;
  }
  RegistryKey* key = this;
  for (std::string_view name : names) {
    auto it = key->subkeys_.find(name);
    if (it == key->subkeys_.end()) {
      it = key->subkeys_.emplace(std::string(name), std::make_unique<RegistryKey>()).first;
    }
    key = it->second.get();
  }
  return key;
}

bool RegistryKey::Remove(std::string_view path) {
  const size_t last = path.rfind('\\');
  RegistryKey* parent = last == std::string_view::npos ? this : Find(path.substr(0, last));
  if (parent == nullptr) return false;
  const auto it =
      parent->subkeys_.find(last == std::string_view::npos ? path : path.substr(last + 1));
  if (it == parent->subkeys_.end()) return false;
  parent->subkeys_.erase(it);
  return true;
}

const std::string* RegistryKey::Value(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

void RegistryKey::SetValue(std::string_view name, std::string text) {
  const auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::move(text));
  } else {
    it->second = std::move(text);
  }
}

bool RegistryKey::RemoveValue(std::string_view name) {
  const auto it = values_.find(name);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

std::string Registry::Location() {
  const char* path = std::getenv("COM_REGISTRY");
  if (path != nullptr && *path != '\0') return path;
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : "/";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/com/registry";
}

HRESULT Registry::Read(RegistryKey* root) {
  try {
    files::Place place;
    if (!place.Find(Location(), false, nullptr)) {
      return errno == ENOENT ? S_OK : REGDB_E_READREGDB;  // no folder for it yet
    }
    // Root runs no code a user chose: a store reached through a user's
    // folder or link holds that user's registrations, none of root's.
    if (place.owner() != nullptr) return S_OK;
    return ReadFile(place.folder(), place.name(), files::ThreadFileUid() == 0, root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT Registry::Update(const std::function<HRESULT(RegistryKey& root)>& change) {
  try {
    // The store's folder is found once and everything after is done in it,
    // with the rights of its owner where that is another user.
    files::Place place, lockPlace;
    if (!place.Find(Location(), true, nullptr) ||
        !lockPlace.FindBeside(place, place.name() + ".lock")) {
      return REGDB_E_WRITEREGDB;
    }
    files::UniqueFd lock(-1);
    RegistryKey root;
    {
      const files::ActingAs acting(place.owner());
      if (!acting.ok()) return REGDB_E_WRITEREGDB;
      HRESULT hr = LockStore(place, lockPlace, &lock);
      if (FAILED(hr)) return hr;
      hr = ReadFile(place.folder(), place.name(), false, &root);
      if (FAILED(hr)) return hr;
    }
    const HRESULT hr = change(root);
    if (FAILED(hr)) return hr;
    std::string text = "# The registration store of the component runtime.\n";
    if (!Write(root, &text)) return REGDB_E_WRITEREGDB;
    const files::ActingAs acting(place.owner());
    if (!acting.ok() || !files::ReplaceFile(place.folder(), place.name(), text, 0644)) {
      return REGDB_E_WRITEREGDB;
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace com
