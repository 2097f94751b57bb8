// IDispatch of a dual interface, served by the interface's type information
// from the registered type library: late-bound calls find the member by name
// and call the same function an early-bound caller does.
#ifndef PLATFORM_COM_DISPATCH_IMPL_H_
#define PLATFORM_COM_DISPATCH_IMPL_H_

#include <atomic>
#include <mutex>

#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"

namespace com {

// The type information of one interface, taken from its registered type
// library the first time it is needed (for the caller's locale) and kept
// from then on; not kept while the library is not registered.
class TypeInfoHolder {
 public:
  TypeInfoHolder(const IID& iid, const GUID& libid, WORD major, WORD minor);
  ~TypeInfoHolder();

  TypeInfoHolder(const TypeInfoHolder&) = delete;
  TypeInfoHolder& operator=(const TypeInfoHolder&) = delete;

  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info);
  HRESULT GetIDsOfNames(const IID& iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
  // instance is the object's pointer for the interface.
  HRESULT Invoke(void* instance, DISPID id, const IID& iid, LCID lcid, WORD flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

 private:
  // The kept type information (not a new reference).
  HRESULT Get(LCID lcid, ITypeInfo** info);

  const IID iid_;
  const GUID libid_;
  const WORD major_;
  const WORD minor_;
  std::mutex mutex_;  // held while the information is loaded
  std::atomic<ITypeInfo*> info_{nullptr};
};

// IDispatch for the dual interface Itf (identifier *iid) of type library
// *libid, version major.minor.
template <class Itf, const IID* iid, const GUID* libid, WORD major, WORD minor>
class DispatchImpl : public Itf {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return Holder().GetTypeInfo(index, lcid, info);
  }
  HRESULT GetIDsOfNames(const IID& riid, LPOLESTR* names, UINT count, LCID lcid,
                        DISPID* ids) override {
    return Holder().GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override {
    return Holder().Invoke(static_cast<Itf*>(this), id, riid, lcid, flags, params, result,
                           excepInfo, argErr);
  }

 private:
  static TypeInfoHolder& Holder() {
    static TypeInfoHolder holder(*iid, *libid, major, minor);
    return holder;
  }
};

}  // namespace com

#endif  // PLATFORM_COM_DISPATCH_IMPL_H_
