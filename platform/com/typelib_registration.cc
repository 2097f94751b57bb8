// Type libraries in the store:
//   TypeLib\{LIBID}\MAJOR.MINOR              the library's help string (else its name)
//   TypeLib\{LIBID}\MAJOR.MINOR\FLAGS        "0"
//   TypeLib\{LIBID}\MAJOR.MINOR\HELPDIR      the help directory
//   TypeLib\{LIBID}\MAJOR.MINOR\LCID\SYSKIND the library's file
// with the version and the locale in hexadecimal.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/com/codepage.h"
#include "platform/com/registry.h"
#include "platform/com/typelib.h"

namespace {

// Lower case, without prefix or padding: 0x0804 gives "804". Registering, finding a locale and
// unregistering all build key names here, so another form would no longer match the keys already
// in the store.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%x", value);
  return text;
}

std::string LibraryKey(const GUID& libid) { return "TypeLib\\" + com::GuidToString(libid); }

std::string VersionName(WORD major, WORD minor) { return Hex(major) + "." + Hex(minor); }

const char* SyskindName(SYSKIND kind) {
  switch (kind) {
    case SYS_WIN16:
      return "win16";
    case SYS_WIN32:
      return "win32";
    case SYS_MAC:
      return "mac";
    default:
      return "win64";
  }
}

// A hexadecimal number of the whole name, or false.
bool ParseHex(const std::string& name, unsigned long* value) {
  // strtoul reads an empty text as 0 and leaves end at its terminator, so without this test an
  // empty name would pass as a number.
  if (name.empty()) return false;
  char* end = nullptr;
  *value = std::strtoul(name.c_str(), &end, 16);
  // Refuses names that merely begin with hexadecimal digits: "FLAGS" stops after the F.
  return *end == '\0';
}

bool IsLocaleKey(const std::string& name) {
  unsigned long ignored;
  return ParseHex(name, &ignored);
}

// The version key with major and the highest minor at least minor.
const com::RegistryKey* FindVersion(const com::RegistryKey& lib, WORD major, WORD minor) {
  // Minors compare as numbers, not as text: with 2.3 and 2.a in the store, a request for 2.0 gets
  // 2.a, since 10 is above 3. The result points into lib's tree and lives no longer than it.
  const com::RegistryKey* best = nullptr;
  unsigned long bestMinor = 0;
  for (const auto& [name, key] : lib.subkeys()) {
    const size_t dot = name.find('.');
    unsigned long m = 0, n = 0;
    if (dot == std::string::npos || !ParseHex(name.substr(0, dot), &m) ||
        !ParseHex(name.substr(dot + 1), &n) || m != major || n < minor) {
      continue;
    }
    // The null test lets a minor of 0 be chosen, which n > bestMinor alone would refuse.
    if (best == nullptr || n > bestMinor) {
      best = key.get();
      bestMinor = n;
    }
  }
  return best;
}

const com::RegistryKey* FindLocale(const com::RegistryKey& version, LCID lcid) {
  // The exact locale, then its primary language (the low ten bits), then neutral: 0x0804 looks for
  // "804", "4" and "0".
  for (const std::string& name : {Hex(lcid), Hex(lcid & 0x3ff), std::string("0")}) {
    if (const com::RegistryKey* key = version.Find(name)) return key;
  }
  // With no closer match, the first locale in the order of the subkeys serves.
  for (const auto& [name, key] : version.subkeys()) {
    if (IsLocaleKey(name)) return key.get();
  }
  return nullptr;
}

std::string Utf8(BSTR text) { return com::ToUtf8({text, SysStringLen(text)}); }

}  // namespace

HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = nullptr;
  try {
    com::RegistryKey root;
    HRESULT hr = com::Registry::Read(&root);
    if (FAILED(hr)) return hr;
    // Each lookup runs only if the one before found a key, so a miss at any level ends in the
    // single test of path below.
    const com::RegistryKey* libKey = root.Find(LibraryKey(libid));
    const com::RegistryKey* version = libKey ? FindVersion(*libKey, major, minor) : nullptr;
    const com::RegistryKey* locale = version ? FindLocale(*version, lcid) : nullptr;
    const com::RegistryKey* file = nullptr;
    // A win32 file is taken only when the locale has no win64 one; other kinds are not looked for.
    for (const char* kind : {"win64", "win32"}) {
      if (locale != nullptr && file == nullptr) file = locale->Find(kind);
    }
    const std::string* path = file ? file->Value("") : nullptr;
    if (path == nullptr) return TYPE_E_LIBNOTREGISTERED;
    ITypeLib* loaded = nullptr;
    hr = LoadTypeLib(path->c_str(), &loaded);
    if (FAILED(hr)) return hr;
    const TLIBATTR* attr = nullptr;
    loaded->GetLibAttr(&attr);
    if (attr->guid != libid) {
      // The file registered no longer carries the library.
      loaded->Release();
      return TYPE_E_LIBNOTREGISTERED;
    }
    *lib = loaded;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT RegisterTypeLib(ITypeLib* lib, const char* path, const char* helpDir) {
  if (lib == nullptr || path == nullptr) return E_INVALIDARG;
  const TLIBATTR* attr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr);
  if (FAILED(hr)) return hr;
  com::Bstr name, doc;
  // -1 asks about the library itself instead of one of its types.
  hr = lib->GetDocumentation(-1, name.Out(), doc.Out());
  if (FAILED(hr)) return hr;
  try {
    // SysStringLen is 0 for a null string as well as an empty one, so either makes the name the
    // title.
    const std::string title = Utf8(SysStringLen(doc.get()) > 0 ? doc.get() : name.get());
    return com::Registry::Update([&](com::RegistryKey& root) {
      com::RegistryKey* version = root.Create(LibraryKey(attr->guid) + "\\" +
                                              VersionName(attr->wMajorVerNum, attr->wMinorVerNum));
      version->SetValue("", title);
      version->Create("FLAGS")->SetValue("", "0");
      version->Create("HELPDIR")->SetValue("", helpDir ? helpDir : "");
      // The path makes two levels at once: locale 0x0804 and SYS_WIN32 give 804\win32. Locales
      // registered earlier stay beside it.
      version->Create(Hex(attr->lcid) + "\\" + SyskindName(attr->syskind))->SetValue("", path);
      return S_OK;
    });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnRegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind) {
  try {
    return com::Registry::Update([&](com::RegistryKey& root) {
      const std::string libPath = LibraryKey(libid);
      const std::string versionPath = libPath + "\\" + VersionName(major, minor);
      const std::string localePath = versionPath + "\\" + Hex(lcid);
      // Works from the leaf upwards. A missing leaf ends the call before anything has been
      // removed.
      if (!root.Remove(localePath + "\\" + SyskindName(syskind))) return TYPE_E_LIBNOTREGISTERED;
      // The locale key itself is still there after its child went, so Find has something to
      // return.
      if (root.Find(localePath)->subkeys().empty()) root.Remove(localePath);
      bool otherLocale = false;
      // FLAGS and HELPDIR stay under a version whatever its locales, so an emptiness test would
      // not do here; only names that are locales count.
      for (const auto& entry : root.Find(versionPath)->subkeys()) {
        otherLocale = otherLocale || IsLocaleKey(entry.first);
      }
      if (!otherLocale) root.Remove(versionPath);
      // Another version of the library keeps the library's key alive.
      if (root.Find(libPath)->subkeys().empty()) root.Remove(libPath);
      return S_OK;
    });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
