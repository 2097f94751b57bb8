// IDispatch of a dual interface, served by the interface's type information
// from the type library that the component's own loaded image carries:
// late-bound calls find the member by name and call the same function an
// early-bound caller does, as the code that serves them describes it.
#ifndef PLATFORM_COM_DISPATCH_IMPL_H_
#define PLATFORM_COM_DISPATCH_IMPL_H_

#include <atomic>
#include <mutex>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/resources.h"
#include "platform/com/typelib.h"

namespace com {

// The type information of one interface, taken the first time it is needed
// from the type library among resources, those of the loaded image whose
// code serves the interface, and kept from then on. Neither the store nor
// the file at the component's path is read: by then either may describe
// another file than the one whose code is in use. TYPE_E_LIBNOTREGISTERED
// when the resources' library is not libid with version major and a minor
// version at least minor.
class TypeInfoHolder {
 public:
  TypeInfoHolder(std::string_view resources, const IID& iid, const GUID& libid, WORD major,
                 WORD minor);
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
  HRESULT Get(ITypeInfo** info);

  const std::string_view resources_;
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
    static TypeInfoHolder holder(ThisModuleResources(), *iid, *libid, major, minor);
    return holder;
  }
};

}  // namespace com

#endif  // PLATFORM_COM_DISPATCH_IMPL_H_
