// Variants: a value tagged with its type, as automation passes arguments and
// results. The types are those the component interfaces use: 16- and 32-bit
// integers, strings, and references to these or to another variant.
#ifndef PLATFORM_COM_VARIANT_H_
#define PLATFORM_COM_VARIANT_H_

#include <string_view>

#include "platform/com/base.h"
#include "platform/com/bstr.h"

using VARTYPE = USHORT;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_VARIANT = 12,
  VT_INT = 22,
  VT_BYREF = 0x4000,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    SHORT iVal;
    LONG lVal;
    INT intVal;
    BSTR bstrVal;
    SHORT* piVal;
    LONG* plVal;
    INT* pintVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
  };
};
using VARIANTARG = VARIANT;

// Makes the variant empty without looking at what it held.
void VariantInit(VARIANT* v);
// Frees what the variant owns (a string; never what a reference points at)
// and makes it empty. DISP_E_BADVARTYPE, the variant unchanged, for a type
// outside the set above.
HRESULT VariantClear(VARIANT* v);
// Converts src (read through a reference) to type vt into dest, which may be
// src itself; dest is cleared first. Integers convert among each other and
// to and from decimal text, empty to 0 or the empty string; a value out of
// range gives DISP_E_OVERFLOW, anything else DISP_E_TYPEMISMATCH, dest then
// unchanged. The flags are reserved (0).
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

namespace com {

// Owns one variant and clears it.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  explicit Variant(SHORT value);
  explicit Variant(INT value, VARTYPE type = VT_I4);
  // A string variant with a copy of text; throws std::bad_alloc.
  explicit Variant(std::u16string_view text);
  // A string variant with a null string.
  static Variant NullString();
  // A reference to another variant (VT_BYREF | VT_VARIANT), not owned.
  static Variant Ref(VARIANT* target);
  ~Variant() { VariantClear(this); }

  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

}  // namespace com

#endif  // PLATFORM_COM_VARIANT_H_
