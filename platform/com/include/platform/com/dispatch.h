// Late binding: an object's members called by name and dispatch identifier,
// with arguments as variants; and the interface by which an object says
// which of its interfaces report errors through error objects.
#ifndef PLATFORM_COM_DISPATCH_H_
#define PLATFORM_COM_DISPATCH_H_

#include "platform/com/base.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

using DISPID = LONG;
using MEMBERID = DISPID;

// The identifier GetIDsOfNames gives a name it does not know.
constexpr DISPID DISPID_UNKNOWN = -1;
// The identifier of a type itself rather than one of its members.
constexpr MEMBERID MEMBERID_NIL = -1;

// What Invoke is asked to do with a member.
constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;

// The arguments of a call, the last argument first: rgvarg[cArgs - 1] is the
// first parameter. Named arguments are not supported (cNamedArgs 0).
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Exception details of a call. The objects of this runtime never raise one:
// callers pass null, and a pointer they pass is left untouched.
struct EXCEPINFO;

class ITypeInfo;

class IDispatch : public IUnknown {
 public:
  // 1 when the object offers type information, else 0.
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  // The identifiers of a member (names[0]) and of its parameters (the
  // others); iid must be IID_NULL. Unknown names give DISPID_UNKNOWN and
  // DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(const IID& iid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  // Calls member id with the arguments; the member's result goes to result
  // when it is not null. On a conversion failure *argErr (when not null) is
  // the index in rgvarg of the argument at fault.
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

class ISupportErrorInfo : public IUnknown {
 public:
  // S_OK when the interface iid reports errors through error objects, else S_FALSE.
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

inline constexpr IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

#endif  // PLATFORM_COM_DISPATCH_H_
