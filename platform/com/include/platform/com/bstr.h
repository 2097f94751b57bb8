// Automation strings: UTF-16 texts whose length in bytes is kept in the four
// bytes before the first character, zero-terminated besides. A null BSTR is
// the empty string.
#ifndef PLATFORM_COM_BSTR_H_
#define PLATFORM_COM_BSTR_H_

#include <string_view>

#include "platform/com/base.h"

using BSTR = OLECHAR*;

// A new string with the zero-terminated text; null for a null text or when
// memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// A new string of length characters copied from text, or zero-filled when
// text is null; null when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a string; null is allowed.
void SysFreeString(BSTR text);
// The length in characters (embedded zeros count); 0 for null.
UINT SysStringLen(BSTR text);

namespace com {

// Owns one BSTR and frees it.
class Bstr {
 public:
  Bstr() = default;
  // A copy of text; throws std::bad_alloc when memory runs out.
  explicit Bstr(std::u16string_view text);
  ~Bstr() { SysFreeString(text_); }

  Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  // Takes over a string the caller owned.
  static Bstr Attach(BSTR text);

  BSTR get() const { return text_; }
  // Frees the string held and hands out the place for a new one.
  BSTR* Out();
  BSTR Detach();
  std::u16string_view view() const { return {text_, SysStringLen(text_)}; }

 private:
  BSTR text_ = nullptr;
};

}  // namespace com

#endif  // PLATFORM_COM_BSTR_H_
