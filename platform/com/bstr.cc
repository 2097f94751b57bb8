/*
 * Keeps each string in a single malloc block: a 32-bit byte count, the characters and a closing
 * zero. A BSTR points at the characters, so length and free step back over the count to reach the
 * block. Bstr owns one such pointer and passes it on by Detach.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

using Prefix = uint32_t;

// The block that holds a string: the byte count, the characters, a zero.
Prefix* Block(BSTR text) { return reinterpret_cast<Prefix*>(text) - 1; }

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The largest length whose count, characters and closing zero together stay within 32 bits:
  // (4294967295 - 4 - 2) / 2 = 2147483644.
  constexpr UINT kMaxLength =
      (std::numeric_limits<Prefix>::max() - sizeof(Prefix) - sizeof(OLECHAR)) / sizeof(OLECHAR);
  if (length > kMaxLength) return nullptr;
  const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  auto* block = static_cast<Prefix*>(std::malloc(sizeof(Prefix) + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  *block = static_cast<Prefix>(bytes);
  BSTR chars = reinterpret_cast<BSTR>(block + 1);
  if (text != nullptr) {
    std::memcpy(chars, text, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  chars[length] = 0;
  return chars;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(Block(text));
}

UINT SysStringLen(BSTR text) { return text == nullptr ? 0 : *Block(text) / sizeof(OLECHAR); }

namespace com {

Bstr::Bstr(std::u16string_view text)
    : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  // An empty text still gets a block, so null here means that the allocation failed or was
  // refused.
  if (text_ == nullptr) throw std::bad_alloc();
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  // Without this check a self-move would free the string and then keep the dangling pointer.
  if (this != &other) {
    SysFreeString(text_);
    text_ = other.Detach();
  }
  return *this;
}

Bstr Bstr::Attach(BSTR text) {
  Bstr b;
  b.text_ = text;
  return b;
}

// Frees the held string first, because whoever writes through the returned address overwrites the
// pointer.
BSTR* Bstr::Out() {
  SysFreeString(text_);
  text_ = nullptr;
  return &text_;
}

BSTR Bstr::Detach() {
  BSTR text = text_;
  text_ = nullptr;
  return text;
}

}  // namespace com
