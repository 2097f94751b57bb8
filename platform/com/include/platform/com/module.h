// The module of a component: the classes it serves (its object map), the
// count of locks that keeps it loaded, its registration, and the class
// objects it hands out, each made on first request and kept until the
// module ends.
#ifndef PLATFORM_COM_MODULE_H_
#define PLATFORM_COM_MODULE_H_

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/base.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

namespace com {

// One class of a component.
struct ObjectMapEntry {
  const CLSID* clsid;
  // Writes (or removes) the class's keys in the store.
  HRESULT (*updateRegistry)(bool doRegister);
  // A new class object with one reference.
  HRESULT (*createClassFactory)(IUnknown** factory);
};

class Module {
 public:
  // The component file is at path; its classes are those of map, its type
  // library libid.
  Module(std::vector<ObjectMapEntry> map, const GUID& libid, std::string path);
  // Releases the class objects kept.
  ~Module();

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The count of locks after the change.
  LONG Lock();
  LONG Unlock();
  // 0 when neither objects nor locks nor references to class objects exist.
  LONG GetLockCount() const { return locks_.load(); }

  // The class object of clsid, interface iid; CLASS_E_CLASSNOTAVAILABLE for
  // a class the component does not serve.
  HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);

  // Registers every class, then the type library carried in the file with
  // the file's directory as its help directory; the first failure stops it.
  HRESULT RegisterServer();
  // Removes what RegisterServer wrote.
  HRESULT UnregisterServer();
  // Runs the registration script that is REGISTRY resource id of the file,
  // with %MODULE% standing for the file's path.
  HRESULT UpdateRegistryFromResource(int id, bool doRegister);

 private:
  struct Entry {
    ObjectMapEntry map;
    IUnknown* factory;  // made on first request; guarded by mutex_
  };

  std::vector<Entry> entries_;
  const GUID libid_;
  const std::string path_;
  std::atomic<LONG> locks_{0};
  std::mutex mutex_;
};

// The module of the component this code is built into; each component
// defines it.
Module& ThisModule();

}  // namespace com

#endif  // PLATFORM_COM_MODULE_H_
