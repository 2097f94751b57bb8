// Objects of a component's classes: the reference count, the interface map
// that QueryInterface answers from, the object that keeps the module locked
// while it lives, and the class object that makes them.
#ifndef PLATFORM_COM_OBJECT_H_
#define PLATFORM_COM_OBJECT_H_

#include <atomic>
#include <initializer_list>
#include <new>

#include "platform/com/base.h"
#include "platform/com/module.h"
#include "platform/com/unknown.h"

namespace com {

// The reference count of an object. It changes atomically, since objects
// may be handed to and used from any thread.
class ObjectRoot {
 protected:
  ULONG InternalAddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG InternalRelease() { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<ULONG> refs_{0};
};

// One interface of an object: its identifier and the object's pointer for it.
struct InterfaceEntry {
  const IID* iid;
  IUnknown* pointer;
};

// QueryInterface over an object's interface map; IUnknown gives the first
// entry's pointer, so that every interface of the object gives the same one.
HRESULT QueryInterfaceFrom(std::initializer_list<InterfaceEntry> map, const IID& iid,
                           void** object);

// An object of class T, which derives from ObjectRoot and its interfaces and
// answers InternalQueryInterface. It keeps the component's module locked
// from its creation to its destruction.
template <class T>
class Object final : public T {
 public:
  // A new object's interface iid; the object is destroyed again when it
  // lacks that interface.
  static HRESULT CreateInstance(const IID& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    auto* created = new (std::nothrow) Object<T>();
    if (created == nullptr) return E_OUTOFMEMORY;
    created->AddRef();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    return this->InternalQueryInterface(iid, object);
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG left = this->InternalRelease();
    if (left == 0) delete this;
    return left;
  }

 private:
  Object() { ThisModule().Lock(); }
  ~Object() { ThisModule().Unlock(); }
};

// The class object of T. Aggregation is refused. The module keeps one
// reference to it; every further reference locks the module.
template <class T>
class ClassFactory final : public IClassFactory {
 public:
  static HRESULT Create(IUnknown** factory) {
    auto* created = new (std::nothrow) ClassFactory<T>();
    if (created == nullptr) return E_OUTOFMEMORY;
    *factory = created;
    return S_OK;
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceFrom({{&IID_IClassFactory, this}}, iid, object);
  }
  ULONG AddRef() override {
    const ULONG count = refs_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count == 2) ThisModule().Lock();
    return count;
  }
  ULONG Release() override {
    const ULONG count = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
      delete this;
    } else if (count == 1) {
      ThisModule().Unlock();
    }
    return count;
  }

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return Object<T>::CreateInstance(iid, object);
  }

  // LockServer(FALSE) beyond the locks that LockServer(TRUE) took through
  // this class object changes nothing and gives E_UNEXPECTED: the module
  // would otherwise count fewer locks than its objects hold. A lock is
  // counted here once the module holds it and uncounted before it is given
  // back.
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ThisModule().Lock();
      ++serverLocks_;
      return S_OK;
    }
    for (ULONG count = serverLocks_.load(); count > 0;) {
      if (serverLocks_.compare_exchange_weak(count, count - 1)) {
        ThisModule().Unlock();
        return S_OK;
      }
    }
    return E_UNEXPECTED;
  }

 private:
  ClassFactory() = default;
  ~ClassFactory() = default;

  std::atomic<ULONG> refs_{1};
  std::atomic<ULONG> serverLocks_{0};  // taken by LockServer(TRUE), not given back
};

// The object map entry of class T, which provides UpdateRegistry.
template <class T>
constexpr ObjectMapEntry ObjectEntry(const CLSID& clsid) {
  return {&clsid, &T::UpdateRegistry, &ClassFactory<T>::Create};
}

}  // namespace com

#endif  // PLATFORM_COM_OBJECT_H_
