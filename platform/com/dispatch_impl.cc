/*
 * Serves the type information calls of a dispatch interface from a type library held in resources.
 * Every request goes through Get, which loads the library on first use and keeps the interface's
 * ITypeInfo for the holder's lifetime. A failed load is not kept, so the next call tries again.
 */
#include "platform/com/dispatch_impl.h"

namespace com {

TypeInfoHolder::TypeInfoHolder(std::string_view resources, const IID& iid, const GUID& libid,
                               WORD major, WORD minor)
    : resources_(resources), iid_(iid), libid_(libid), major_(major), minor_(minor) {}

TypeInfoHolder::~TypeInfoHolder() {
  if (ITypeInfo* info = info_.load()) info->Release();
}

// Lends out the holder's own pointer without adding a reference; GetTypeInfo adds one before it
// passes the pointer to its caller.
HRESULT TypeInfoHolder::Get(ITypeInfo** info) {
  // Once kept, the information is read without the lock: every call of every
  // object of the interface comes here.
  *info = info_.load(std::memory_order_acquire);
  if (*info != nullptr) return S_OK;
  // Several threads may find nothing kept and queue here; the second look lets all but the first
  // successful one skip the load.
  std::lock_guard<std::mutex> lock(mutex_);
  *info = info_.load(std::memory_order_relaxed);
  if (*info != nullptr) return S_OK;
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLibFromResources(resources_, &lib);
  if (FAILED(hr)) return hr;
  const TLIBATTR* attr = nullptr;
  hr = lib->GetLibAttr(&attr);
  if (SUCCEEDED(hr)) {
    // The major version must match and the minor may be newer: a holder for 1.2 accepts 1.5 but
    // refuses 1.1 and 2.0.
    hr = attr->guid == libid_ && attr->wMajorVerNum == major_ && attr->wMinorVerNum >= minor_
             ? lib->GetTypeInfoOfGuid(iid_, info)
             : TYPE_E_LIBNOTREGISTERED;
  }
  lib->Release();
  if (FAILED(hr)) return hr;
  // The reference just obtained becomes the holder's, released in the destructor. The release
  // order pairs with the acquire above, so a thread that sees the pointer also sees the object it
  // points at.
  info_.store(*info, std::memory_order_release);
  return S_OK;
}

HRESULT TypeInfoHolder::GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  const HRESULT hr = Get(info);
  if (SUCCEEDED(hr)) (*info)->AddRef();
  return hr;
}

HRESULT TypeInfoHolder::GetIDsOfNames(const IID& iid, LPOLESTR* names, UINT count, LCID /*lcid*/,
                                      DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = Get(&info);
  return FAILED(hr) ? hr : info->GetIDsOfNames(names, count, ids);
}

HRESULT TypeInfoHolder::Invoke(void* instance, DISPID id, const IID& iid, LCID /*lcid*/, WORD flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                               UINT* argErr) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = Get(&info);
  return FAILED(hr) ? hr : info->Invoke(instance, id, flags, params, result, excepInfo, argErr);
}

}  // namespace com
