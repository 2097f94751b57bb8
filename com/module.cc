// The component's module and its four exports.
#include "platform/com/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "library_lock.h"
#include "melvane_class.h"
#include "platform/com/object.h"
#include "varnel.h"

#define VARNEL_EXPORT extern "C" __attribute__((visibility("default")))

VARNEL_EXPORT HRESULT DllCanUnloadNow();
VARNEL_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object);
VARNEL_EXPORT HRESULT DllRegisterServer();
VARNEL_EXPORT HRESULT DllUnregisterServer();

namespace {

// The full path of this component's file, as the store records it.
std::string ComponentPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) == 0 ||
      info.dli_fname == nullptr) {
    return "";
  }
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
}

// Made when the component is loaded, ended (releasing its class object)
// when it is unloaded.
com::Module g_module({com::ObjectEntry<CMelvane>(CLSID_Melvane)}, LIBID_VARNELLib, ComponentPath());

}  // namespace

com::Module& com::ThisModule() { return g_module; }

HRESULT DllCanUnloadNow() { return g_module.GetLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  // No object, and so no call, before a thread may wait for the library lock.
  if (!varnel::LibraryLockReady()) {
    if (object != nullptr) *object = nullptr;
    return E_UNEXPECTED;
  }
  return g_module.GetClassObject(clsid, iid, object);
}

HRESULT DllRegisterServer() { return g_module.RegisterServer(); }

HRESULT DllUnregisterServer() { return g_module.UnregisterServer(); }
