// How the component calls the client library: under the library lock
// (library_lock.h), with its texts converted between automation strings and
// GBK outside it.
#ifndef COM_LIBRARY_CALL_H_
#define COM_LIBRARY_CALL_H_

#include <new>
#include <string>

#include "library_lock.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace varnel {

// What a null BSTR becomes for the library: a null text where the library
// gives null a meaning of its own (and checks for it), else the empty text,
// the meaning of a null BSTR.
enum class NullBstr { kNullText, kEmptyText };

// An automation string argument as the library's GBK text.
class AnsiText {
 public:
  // Throws std::bad_alloc.
  AnsiText(BSTR text, NullBstr null);
  operator const char*() const { return null_ ? nullptr : text_.c_str(); }

 private:
  std::string text_;
  bool null_;
};

// A result buffer of the library, given back with FreeBuffer.
class ResultBuffer {
 public:
  ResultBuffer() = default;
  explicit ResultBuffer(char* text) : text_(text) {}
  ~ResultBuffer();
  ResultBuffer(const ResultBuffer&) = delete;
  ResultBuffer& operator=(const ResultBuffer&) = delete;

  char** Out() { return &text_; }
  const char* get() const { return text_; }

 private:
  char* text_ = nullptr;
};

// A status cut to the 16 bits of the methods' result.
inline SHORT Status(int status) { return static_cast<SHORT>(status); }

// A new automation string of a library text (null for null). Throws std::bad_alloc.
BSTR NewBstr(const char* text);

// When out is not null: clears it and stores a string variant of the text
// there. Throws std::bad_alloc; out is unchanged then, and when what it
// holds cannot be cleared (that failure is returned).
HRESULT StoreText(const char* text, VARIANT* out);

// Runs a method's body and returns its result, or E_OUTOFMEMORY when memory
// ran out, so that no exception leaves a method.
template <class Body>
HRESULT Guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace varnel

#endif  // COM_LIBRARY_CALL_H_
