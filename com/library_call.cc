#include "library_call.h"

#include <pthread.h>

#include "melvane.h"
#include "platform/com/codepage.h"

namespace varnel {

namespace {

// Adaptive: most calls hold it for a few dozen nanoseconds, and a waiter that
// spins a little takes it over far sooner than one put to sleep and woken.
pthread_mutex_t g_libraryMutex = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;

}  // namespace

LibraryLock::LibraryLock() { pthread_mutex_lock(&g_libraryMutex); }

LibraryLock::~LibraryLock() { pthread_mutex_unlock(&g_libraryMutex); }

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
