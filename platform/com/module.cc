/*
 * Hands out a component's class objects, keeps its lock count, and writes or removes its
 * registration. The constructor copies the object map into entries whose factories start out null;
 * GetClassObject fills them on demand and the destructor releases them. Registration runs over the
 * same entries first and turns to the type library in the file at path_ once they have all
 * succeeded.
 */
#include "platform/com/module.h"

#include <new>
#include <optional>

#include "platform/com/resources.h"
#include "platform/com/typelib.h"
#include "registrar.h"

namespace com {

Module::Module(std::vector<ObjectMapEntry> map, const GUID& libid, std::string path)
    : libid_(libid), path_(std::move(path)) {
  for (const ObjectMapEntry& e : map) entries_.push_back({e, nullptr});
}

Module::~Module() {
  for (Entry& e : entries_) {
    if (e.factory != nullptr) e.factory->Release();
  }
}

LONG Module::Lock() { return locks_.fetch_add(1) + 1; }

LONG Module::Unlock() { return locks_.fetch_sub(1) - 1; }

HRESULT Module::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  for (Entry& e : entries_) {
    if (*e.map.clsid != clsid) continue;
    // Held over both the check and the creation, so that two threads asking at once share one
    // factory. The mutex is not recursive: createClassFactory must not ask this module for a class
    // it holds.
    std::lock_guard<std::mutex> lock(mutex_);
    if (e.factory == nullptr) {
      const HRESULT hr = e.map.createClassFactory(&e.factory);
      if (FAILED(hr)) return hr;
    }
    // The entry keeps its own reference to the factory; this adds the caller's.
    return e.factory->QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT Module::UpdateRegistryFromResource(int id, bool doRegister) {
  try {
    const std::optional<std::string> script = FindModuleResource(path_, "REGISTRY", id);
    if (!script) return E_FAIL;
    return RunRegistrationScript(*script, {{"MODULE", path_}}, doRegister);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT Module::RegisterServer() {
  for (const Entry& e : entries_) {
    const HRESULT hr = e.map.updateRegistry(true);
    if (FAILED(hr)) return hr;
  }
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLib(path_.c_str(), &lib);
  if (FAILED(hr)) return hr;
  try {
    // Keeps the slash: /opt/a/lib.so gives /opt/a/. Without a slash, npos + 1 wraps to 0 and the
    // directory is empty.
    const std::string dir = path_.substr(0, path_.rfind('/') + 1);
    hr = RegisterTypeLib(lib, path_.c_str(), dir.c_str());
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  lib->Release();
  return hr;
}

HRESULT Module::UnregisterServer() {
  for (const Entry& e : entries_) {
    const HRESULT hr = e.map.updateRegistry(false);
    if (FAILED(hr)) return hr;
  }
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLib(path_.c_str(), &lib);
  if (FAILED(hr)) return hr;
  const TLIBATTR* attr = nullptr;
  hr = lib->GetLibAttr(&attr);
  if (SUCCEEDED(hr)) {
    // attr points into lib, so lib is released only after this call.
    hr = UnRegisterTypeLib(libid_, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                           attr->syskind);
  }
  lib->Release();
  return hr;
}

}  // namespace com
