// The interface every object answers, and the class object interface through
// which objects of a class are made.
//
// Interfaces are classes of pure virtual functions without a virtual
// destructor, so that their functions fill the virtual table in the order
// they are declared: late binding calls them by that position.
#ifndef PLATFORM_COM_UNKNOWN_H_
#define PLATFORM_COM_UNKNOWN_H_

#include "platform/com/base.h"
#include "platform/com/guid.h"

class IUnknown {
 public:
  // Sets *object to the object's interface iid, with a reference for the
  // caller, or to null with E_NOINTERFACE.
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  // The object ends with its last reference.
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  // A new object of the class; outer is the controlling object of an
  // aggregate, null when the object stands alone.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  // Keeps the component loaded while locked (lock non-zero), counted.
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

#endif  // PLATFORM_COM_UNKNOWN_H_
