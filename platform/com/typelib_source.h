// The text from which a component's type library is made, and the library
// object over it. The text is a list of statements, one per line ("#" starts
// a comment line; words are separated by blanks; texts are in double quotes
// with \" and \\ escapes):
//
//   library NAME                     then: uuid {GUID}, version MAJOR.MINOR,
//                                    lcid NUMBER, syskind win32|win64|win16|mac,
//                                    helpstring "TEXT", importlib stdole2.tlb
//   interface NAME                   then: uuid, base IDispatch (needs the
//                                    importlib), flags dual [oleautomation],
//                                    helpstring, and its methods:
//   method DISPID NAME               then: helpstring, and one line a parameter:
//   param in|out|out,retval TYPE [NAME]   TYPE short, int, long or BSTR, or one
//                                    of these or VARIANT followed by "*"
//   coclass NAME                     then: uuid, flags [cancreate], helpstring,
//                                    implements [default] INTERFACE
//
// A helpstring belongs to the method above it, else to the type or library.
// Methods fill the interface's virtual table in their order, after those of
// IDispatch; every method returns an HRESULT.
#ifndef PLATFORM_COM_TYPELIB_SOURCE_H_
#define PLATFORM_COM_TYPELIB_SOURCE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/typelib.h"

namespace com {

struct ParamSource {
  std::string name;  // empty for an unnamed parameter
  VARTYPE vt;        // VT_BYREF added for a pointer
  USHORT flags;      // PARAMFLAG_
};

struct MethodSource {
  MEMBERID id;
  std::string name;
  std::string help;
  std::vector<ParamSource> params;
};

struct ImplementsSource {
  std::string name;
  INT flags;  // IMPLTYPEFLAG_
};

struct TypeSource {
  TYPEKIND kind;
  std::string name;
  GUID guid;
  std::string help;
  WORD flags;                                // TYPEFLAG_
  std::vector<MethodSource> methods;         // interfaces
  std::vector<ImplementsSource> implements;  // classes
};

struct LibrarySource {
  std::string name;
  GUID guid;
  WORD major;
  WORD minor;
  LCID lcid;
  SYSKIND syskind;
  std::string help;
  std::vector<TypeSource> types;
};

// Reads a library's text; on a fault false, with "line N: what" (or what is
// missing) in *error.
bool ParseTypeLibSource(std::string_view text, LibrarySource* lib, std::string* error);

// A library object over a parsed text, with one reference for the caller.
HRESULT CreateTypeLib(LibrarySource source, ITypeLib** lib);

}  // namespace com

#endif  // PLATFORM_COM_TYPELIB_SOURCE_H_
