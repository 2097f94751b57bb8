#include "platform/com/activation.h"

#include <dlfcn.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/com/codepage.h"
#include "platform/com/registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a component must stay unused before CoFreeUnusedLibraries lets
// it go.
constexpr DWORD kDefaultUnloadDelayMs = 10 * 60 * 1000;

// A thread that drops a component's last lock still returns through the
// component's code: the Release (or LockServer) it called is the
// component's own, reached through its virtual table, and C++ has no way
// for that frame to hand the last drop to the runtime without returning
// through it afterwards (neither g++ nor clang promises a tail call at every
// optimisation and sanitizer setting). No delay can tell when that thread
// has left, so a component's code and static data, once loaded, stay in the
// process until it ends; letting the component go closes the runtime's
// handle and forgets it. A file is kept so only once it has shown itself a
// component: one that fails leaves the process again, as it came.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
constexpr int kKeepFlags = kOpenFlags | RTLD_NOLOAD | RTLD_NODELETE;

// A handle on a loaded file, closed with it.
struct CloseLibrary {
  void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, CloseLibrary>;

struct LoadedComponent {
  LibraryHandle handle;
  DllGetClassObjectFunction getClassObject;
  DllCanUnloadNowFunction canUnloadNow;  // null: the component stays
  // When a call freeing unused libraries first found it unused, with no
  // activation since; none while it is in use.
  std::optional<Clock::time_point> unusedSince;
};

// The components CoGetClassObject loaded and holds, by file. The lock is
// held while a component hands out a class object, so it cannot be let go
// meanwhile; it may call back into the runtime on the same thread.
std::recursive_mutex g_componentsMutex;
std::map<std::string, LoadedComponent> g_components;

template <class Function>
Function Export(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

// Loads the component file at path and keeps it in the process for good
// once it has DllGetClassObject; CO_E_DLLNOTFOUND when it cannot be loaded,
// CO_E_ERRORINDLL when it lacks the export (it is closed again then).
HRESULT LoadComponent(const std::string& path, LoadedComponent* loaded) {
  const LibraryHandle opened(dlopen(path.c_str(), kOpenFlags));
  if (!opened) return CO_E_DLLNOTFOUND;
  const auto get = Export<DllGetClassObjectFunction>(opened.get(), "DllGetClassObject");
  if (get == nullptr) return CO_E_ERRORINDLL;
  // The same file, found by the name it was just loaded under, from now on
  // never unloaded; the first handle is closed on return.
  LibraryHandle kept(dlopen(path.c_str(), kKeepFlags));
  if (!kept) return E_UNEXPECTED;
  const auto canUnloadNow = Export<DllCanUnloadNowFunction>(kept.get(), "DllCanUnloadNow");
  *loaded = {std::move(kept), get, canUnloadNow, std::nullopt};
  return S_OK;
}

// The component file registered for a class, or an empty text.
HRESULT ComponentFile(const CLSID& clsid, std::string* path) {
  com::RegistryKey root;
  const HRESULT hr = com::Registry::Read(&root);
  if (FAILED(hr)) return hr;
  const com::RegistryKey* server =
      root.Find("CLSID\\" + com::GuidToString(clsid) + "\\InprocServer32");
  const std::string* file = server ? server->Value("") : nullptr;
  if (file == nullptr || file->empty()) return REGDB_E_CLASSNOTREG;
  *path = *file;
  return S_OK;
}

// The export runs to its end on this thread and neither starts a thread nor
// hands out an object, so nothing of the component runs once it has
// returned: unlike an activation, registering leaves the file free to go
// with the handle (it stays while the runtime holds it or held it once).
HRESULT RunServerExport(const char* path, const char* name) {
  if (path == nullptr) return E_INVALIDARG;
  const LibraryHandle handle(dlopen(path, kOpenFlags));
  if (!handle) return CO_E_DLLNOTFOUND;
  const auto function = Export<DllRegisterServerFunction>(handle.get(), name);
  return function ? function() : CO_E_ERRORINDLL;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  try {
    com::RegistryKey root;
    const HRESULT hr = com::Registry::Read(&root);
    if (FAILED(hr)) return hr;
    const com::RegistryKey* key = root.Find(com::ToUtf8(progId) + "\\CLSID");
    const std::string* text = key ? key->Value("") : nullptr;
    if (progId[0] == 0 || text == nullptr || !com::GuidFromString(*text, clsid)) {
      return CO_E_CLASSSTRING;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CoGetClassObject(const CLSID& clsid, DWORD clsctx, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if ((clsctx & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  try {
    std::string path;
    const HRESULT hr = ComponentFile(clsid, &path);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> lock(g_componentsMutex);
    auto it = g_components.find(path);
    if (it == g_components.end()) {
      LoadedComponent loaded;
      const HRESULT loadHr = LoadComponent(path, &loaded);
      if (FAILED(loadHr)) return loadHr;
      it = g_components.emplace(path, std::move(loaded)).first;
    }
    it->second.unusedSince.reset();
    return it->second.getClassObject(clsid, iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx, const IID& iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr =
      CoGetClassObject(clsid, clsctx, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() { CoFreeUnusedLibrariesEx(INFINITE, 0); }

// The delay says only when an unused component is let go: its code stays in
// the process, so no delay, 0 included, takes it from under a thread still
// returning through it.
void CoFreeUnusedLibrariesEx(DWORD unloadDelayMs, DWORD /*reserved*/) {
  const auto delay =
      std::chrono::milliseconds(unloadDelayMs == INFINITE ? kDefaultUnloadDelayMs : unloadDelayMs);
  std::lock_guard<std::recursive_mutex> lock(g_componentsMutex);
  const Clock::time_point now = Clock::now();
  for (auto it = g_components.begin(); it != g_components.end();) {
    LoadedComponent& component = it->second;
    if (component.canUnloadNow == nullptr || component.canUnloadNow() != S_OK) {
      component.unusedSince.reset();
    } else if (!component.unusedSince) {
      component.unusedSince = now;
    } else if (now - *component.unusedSince >= delay) {
      it = g_components.erase(it);  // closes the runtime's handle
      continue;
    }
    ++it;
  }
}

namespace com {

HRESULT RegisterServer(const char* path) { return RunServerExport(path, "DllRegisterServer"); }

HRESULT UnregisterServer(const char* path) { return RunServerExport(path, "DllUnregisterServer"); }

}  // namespace com
