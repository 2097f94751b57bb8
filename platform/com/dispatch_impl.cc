#include "platform/com/dispatch_impl.h"

namespace com {

TypeInfoHolder::TypeInfoHolder(const IID& iid, const GUID& libid, WORD major, WORD minor)
    : iid_(iid), libid_(libid), major_(major), minor_(minor) {}

TypeInfoHolder::~TypeInfoHolder() {
  if (ITypeInfo* info = info_.load()) info->Release();
}

HRESULT TypeInfoHolder::Get(LCID lcid, ITypeInfo** info) {
  // Once kept, the information is read without the lock: every call of every
  // object of the interface comes here.
  *info = info_.load(std::memory_order_acquire);
  if (*info != nullptr) return S_OK;
  std::lock_guard<std::mutex> lock(mutex_);
  *info = info_.load(std::memory_order_relaxed);
  if (*info != nullptr) return S_OK;
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadRegTypeLib(libid_, major_, minor_, lcid, &lib);
  if (FAILED(hr)) return hr;
  hr = lib->GetTypeInfoOfGuid(iid_, info);
  lib->Release();
  if (FAILED(hr)) return hr;
  info_.store(*info, std::memory_order_release);
  return S_OK;
}

HRESULT TypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  const HRESULT hr = Get(lcid, info);
  if (SUCCEEDED(hr)) (*info)->AddRef();
  return hr;
}

HRESULT TypeInfoHolder::GetIDsOfNames(const IID& iid, LPOLESTR* names, UINT count, LCID lcid,
                                      DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = Get(lcid, &info);
  return FAILED(hr) ? hr : info->GetIDsOfNames(names, count, ids);
}

HRESULT TypeInfoHolder::Invoke(void* instance, DISPID id, const IID& iid, LCID lcid, WORD flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                               UINT* argErr) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = Get(lcid, &info);
  return FAILED(hr) ? hr : info->Invoke(instance, id, flags, params, result, excepInfo, argErr);
}

}  // namespace com
