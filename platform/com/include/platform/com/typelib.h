// Type libraries: the description of a component's classes and interfaces
// that it carries as its TYPELIB resource 1, their registration in the store,
// and the type information through which late binding finds and calls an
// interface's functions.
//
// Descriptions handed out (library, type and function attributes) point into
// the library and stay valid as long as the caller holds a reference to it
// or to one of its type informations.
#ifndef PLATFORM_COM_TYPELIB_H_
#define PLATFORM_COM_TYPELIB_H_

#include <string_view>

#include "platform/com/base.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// The system a library was built for; it names the registration's subkey.
enum SYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

enum TYPEKIND { TKIND_INTERFACE = 3, TKIND_COCLASS = 5 };

// Type flags.
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

// Parameter flags.
constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;
constexpr USHORT PARAMFLAG_FRETVAL = 0x8;

// Flags of an interface a class implements.
constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
};

struct TYPEATTR {
  GUID guid;
  TYPEKIND typekind;
  WORD cFuncs;      // functions of an interface, its bases' not counted
  WORD cImplTypes;  // interfaces of a class
  WORD wTypeFlags;
};

// A parameter: its type, VT_BYREF added for a pointer (VT_BYREF | VT_I2 is a
// pointer to a 16-bit integer), and its PARAMFLAG_ flags.
struct ELEMDESC {
  VARTYPE vt;
  USHORT wParamFlags;
};

// A function of an interface. Every function returns an HRESULT.
struct FUNCDESC {
  MEMBERID memid;
  SHORT oVft;  // byte offset of the function in the virtual table
  SHORT cParams;
  const ELEMDESC* lprgelemdescParam;
};

class ITypeInfo;

class ITypeLib : public IUnknown {
 public:
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  // TYPE_E_ELEMENTNOTFOUND when no type of the library has the identifier.
  virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) = 0;
  virtual HRESULT GetLibAttr(const TLIBATTR** attr) = 0;
  // The name and help string of the library (index -1) or of a type; either
  // pointer may be null.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString) = 0;

 protected:
  ~ITypeLib() = default;
};

class ITypeInfo : public IUnknown {
 public:
  virtual HRESULT GetTypeAttr(const TYPEATTR** attr) = 0;
  virtual HRESULT GetFuncDesc(UINT index, const FUNCDESC** desc) = 0;
  // The function's name followed by its parameters' names (an unnamed
  // parameter gives a null string), at most max of them.
  virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
  // The name and help string of a function, or of the type (MEMBERID_NIL).
  virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString) = 0;
  // An interface that a class implements, with its IMPLTYPEFLAG_ flags.
  virtual HRESULT GetImplType(UINT index, INT* flags, ITypeInfo** info) = 0;
  // Names compared without regard to letter case; see IDispatch.
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // Calls function id of the interface on instance (a pointer to that
  // interface) through its virtual table, converting the arguments to the
  // parameters' types; see IDispatch.
  virtual HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~ITypeInfo() = default;
};

inline constexpr IID IID_ITypeInfo = {
    0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ITypeLib = {
    0x00020402, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The type library that a component file carries. TYPE_E_CANTLOADLIBRARY
// when the file cannot be read or carries none, or its library is malformed.
HRESULT LoadTypeLib(const char* path, ITypeLib** lib);

namespace com {

// The type library among a module's resources (resources.h), such as those
// its loaded image holds; TYPE_E_CANTLOADLIBRARY as LoadTypeLib.
HRESULT LoadTypeLibFromResources(std::string_view resources, ITypeLib** lib);

}  // namespace com
// The library registered for libid with version major and the highest minor
// version at least minor, for the locale lcid: the exact locale, else its
// primary language, else the neutral locale, else the first registered.
// TYPE_E_LIBNOTREGISTERED when there is none.
HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
// Registers the library as the one at path; helpDir may be null.
HRESULT RegisterTypeLib(ITypeLib* lib, const char* path, const char* helpDir);
// Removes the registration of one locale and system of a library version,
// and the version's key once no other remains. TYPE_E_LIBNOTREGISTERED when
// that registration does not exist.
HRESULT UnRegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);

#endif  // PLATFORM_COM_TYPELIB_H_
