/*
 * Converts call texts to GBK and result texts to automation strings, and gives result buffers back
 * to the library.
 */
#include "library_call.h"

#include "melvane.h"
#include "platform/com/codepage.h"

namespace varnel {

AnsiText::AnsiText(BSTR text, NullBstr null)
    : text_(com::ToAnsi({text, SysStringLen(text)})),
      null_(text == nullptr && null == NullBstr::kNullText) {}

ResultBuffer::~ResultBuffer() { FreeBuffer(text_); }

BSTR NewBstr(const char* text) {
  if (text == nullptr) return nullptr;
  return com::Bstr(com::FromAnsi(text)).Detach();
}

HRESULT StoreText(const char* text, VARIANT* out) {
  if (out == nullptr) return S_OK;
  // Made before the variant is cleared, so that running out of memory throws with out untouched.
  BSTR value = NewBstr(text);
  const HRESULT hr = VariantClear(out);
  if (FAILED(hr)) {
    SysFreeString(value);
    return hr;
  }
  out->vt = VT_BSTR;
  out->bstrVal = value;
  return S_OK;
}

}  // namespace varnel
