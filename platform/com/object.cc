/*
 * Answers an interface query from a table of entries, with a reference for the caller.
 */
#include "platform/com/object.h"

namespace com {

HRESULT QueryInterfaceFrom(std::initializer_list<InterfaceEntry> map, const IID& iid,
                           void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  for (const InterfaceEntry& entry : map) {
    // IUnknown takes the first entry, so the table's order decides the object's identity.
    if (iid == IID_IUnknown || iid == *entry.iid) {
      *object = entry.pointer;
      entry.pointer->AddRef();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

}  // namespace com
