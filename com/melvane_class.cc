/*
 * Answers which interfaces the class offers and hands its registration to the module's script
 * resource.
 */
#include "melvane_class.h"

HRESULT CMelvane::UpdateRegistry(bool doRegister) {
  return com::ThisModule().UpdateRegistryFromResource(IDR_MELVANE, doRegister);
}

HRESULT CMelvane::InternalQueryInterface(const IID& iid, void** object) {
  // The casts settle which base's pointer is given out for each interface, as the object has
  // several bases.
  return com::QueryInterfaceFrom({{&IID_IDispatch, static_cast<IDispatch*>(this)},
                                  {&IID_IMelvane, static_cast<IMelvane*>(this)},
                                  {&IID_ISupportErrorInfo, static_cast<ISupportErrorInfo*>(this)}},
                                 iid, object);
}

HRESULT CMelvane::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IID_IMelvane ? S_OK : S_FALSE;
}
