/*
 * Initialises, clears and converts VARIANT values, and gives com::Variant its constructors and
 * moves. A conversion resolves a reference into a shallow view of the source, builds the result in
 * a local variant, and then clears the destination and stores the result, so a failure leaves the
 * destination as it was. A VT_BSTR held by value owns its string; with VT_BYREF set the pointer is
 * borrowed and clearing frees nothing. Moves keep a single owner by resetting the source to
 * VT_EMPTY.
 */
#include "platform/com/variant.h"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace {

bool IsInteger(VARTYPE vt) { return vt == VT_I2 || vt == VT_I4 || vt == VT_INT; }

int64_t IntegerValue(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    default:
      return v.intVal;
  }
}

// The variant a reference points at, or v itself.
bool Dereference(const VARIANT& v, VARIANT* out) {
  // Either way out only borrows: a string in it still belongs to the source, so out must not be
  // cleared.
  if ((v.vt & VT_BYREF) == 0) {
    *out = v;
    return true;
  }
  VariantInit(out);
  switch (v.vt & ~VT_BYREF) {
    case VT_I2:
      out->vt = VT_I2;
      out->iVal = *v.piVal;
      return true;
    case VT_I4:
      out->vt = VT_I4;
      out->lVal = *v.plVal;
      return true;
    case VT_INT:
      out->vt = VT_INT;
      out->intVal = *v.pintVal;
      return true;
    case VT_BSTR:
      out->vt = VT_BSTR;
      out->bstrVal = *v.pbstrVal;
      return true;
    case VT_VARIANT:
      // Follows one level only: a variant that is itself a reference is refused, so the recursion
      // ends at the plain copy and cannot loop.
      return (v.pvarVal->vt & VT_BYREF) == 0 && Dereference(*v.pvarVal, out);
    default:
      return false;
  }
}

// The decimal integer of a text: blanks around it, an optional sign, digits.
HRESULT ParseInteger(std::u16string_view text, int64_t* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const size_t firstDigit = i;
  int64_t v = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Past 32 bits every value overflows; stop growing there.
    if (v <= INT64_C(0xFFFFFFFF)) v = v * 10 + (text[i] - u'0');
    // Sticky, since v stops growing while digits are still scanned. v peaks at 42949672959, well
    // within 64 bits; "2147483648" passes here and is caught by the range check in ToInteger.
    overflow = overflow || v > INT64_C(0xFFFFFFFF);
  }
  if (i == firstDigit) return DISP_E_TYPEMISMATCH;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  // Reported after the trailing check, so "99999999999x" is a type mismatch and not an overflow.
  if (overflow) return DISP_E_OVERFLOW;
  *value = negative ? -v : v;
  return S_OK;
}

// VT_EMPTY converts to 0, as v keeps its initial value. A null string has length 0 and fails in
// ParseInteger for want of digits.
HRESULT ToInteger(const VARIANT& src, VARTYPE vt, VARIANT* out) {
  int64_t v = 0;
  if (IsInteger(src.vt)) {
    v = IntegerValue(src);
  } else if (src.vt == VT_BSTR) {
    const HRESULT hr = ParseInteger({src.bstrVal, SysStringLen(src.bstrVal)}, &v);
    if (FAILED(hr)) return hr;
  } else if (src.vt != VT_EMPTY) {
    return DISP_E_TYPEMISMATCH;
  }
  VariantInit(out);
  out->vt = vt;
  if (vt == VT_I2) {
    if (v < SHRT_MIN || v > SHRT_MAX) return DISP_E_OVERFLOW;
    out->iVal = static_cast<SHORT>(v);
  } else {
    if (v < INT32_MIN || v > INT32_MAX) return DISP_E_OVERFLOW;
    if (vt == VT_I4) {
      out->lVal = static_cast<LONG>(v);
    } else {
      out->intVal = static_cast<INT>(v);
    }
  }
  return S_OK;
}

// A null string stays null, whereas VT_EMPTY becomes an allocated string of length 0. Text placed
// in out is a new allocation that passes to the caller.
HRESULT ToString(const VARIANT& src, VARIANT* out) {
  BSTR text = nullptr;
  if (src.vt == VT_BSTR) {
    if (src.bstrVal != nullptr) {
      text = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
      if (text == nullptr) return E_OUTOFMEMORY;
    }
  } else if (IsInteger(src.vt) || src.vt == VT_EMPTY) {
    const std::string digits = src.vt == VT_EMPTY ? "" : std::to_string(IntegerValue(src));
    text = SysAllocStringLen(nullptr, static_cast<UINT>(digits.size()));
    if (text == nullptr) return E_OUTOFMEMORY;
    for (size_t i = 0; i < digits.size(); ++i) text[i] = static_cast<OLECHAR>(digits[i]);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  VariantInit(out);
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

}  // namespace

// Overwrites without freeing, so it must not be used on a variant that still owns a string.
void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->lVal = 0;
}

// An unknown type is refused before v is touched.
HRESULT VariantClear(VARIANT* v) {
  switch (v->vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_INT:
      break;
    case VT_BSTR:
      if ((v->vt & VT_BYREF) == 0) SysFreeString(v->bstrVal);
      break;
    case VT_VARIANT:
      if ((v->vt & VT_BYREF) == 0) return DISP_E_BADVARTYPE;
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE vt) {
  VARIANT value;
  if (!Dereference(*src, &value)) return DISP_E_TYPEMISMATCH;
  VARIANT converted;
  HRESULT hr;
  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_INT:
      hr = ToInteger(value, vt, &converted);
      break;
    case VT_BSTR:
      hr = ToString(value, &converted);
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) return hr;
  // Safe when dest is src: a string has been copied into converted by now.
  hr = VariantClear(dest);
  // dest holds a type VariantClear refuses and stays as it was; the converted string has no other
  // owner, so it is released here.
  if (FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  *dest = converted;
  return S_OK;
}

namespace com {

Variant::Variant(SHORT value) {
  VariantInit(this);
  vt = VT_I2;
  iVal = value;
}

Variant::Variant(INT value, VARTYPE type) {
  VariantInit(this);
  // Any type other than VT_INT becomes VT_I4.
  vt = type == VT_INT ? VT_INT : VT_I4;
  intVal = value;
}

Variant::Variant(std::u16string_view text) {
  VariantInit(this);
  bstrVal = Bstr(text).Detach();
  vt = VT_BSTR;
}

Variant Variant::NullString() {
  Variant v;
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  return v;
}

// The result borrows target, which must outlive it.
Variant Variant::Ref(VARIANT* target) {
  Variant v;
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = target;
  return v;
}

Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = other;
    VariantInit(&other);
  }
  return *this;
}

}  // namespace com
