#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

#include <new>
#include <optional>
#include <string_view>

#include "platform/foundation/string16.h"

namespace {

constexpr int kTableSize = static_cast<int>(tastra::kCharacterCount);

// One byte per character; the four characters that need more than one byte
// in UTF-8 stand in as the placeholder bytes 0xEA to 0xED.
constexpr unsigned char charactersTable[kTableSize + 1] =
    "1234567890"
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "[]{}#%^*+=_\\|~<>"
    "\xEA\xEB\xEC\xED"
    ".,?!'-/:;()$&@\"";

constexpr int kFirstPlaceholder = 78;
constexpr char16_t kPlaceholderCharacters[] = {u'\u20AC', u'\u00A3', u'\u00A5', u'\u2022'};

// The table index of a key code, the offset taken off; absent outside the
// table.
std::optional<int> TableIndex(int32_t code) {
  int64_t index = code;
  if (static_cast<uint64_t>(index) >= tagMagicNumber) {
    index -= static_cast<int64_t>(tagMagicNumber);
  }
  if (index < 0 || index >= kTableSize) return std::nullopt;
  return static_cast<int>(index);
}

int64_t IndexOfText(std::u16string_view text) {
  for (int i = 0; i < 4; ++i) {
    if (text.size() == 1 && text[0] == kPlaceholderCharacters[i]) return kFirstPlaceholder + i;
  }
  if (text.empty()) return GetIndexUsingChar('\0');
  // Only the first character's first UTF-8 byte counts.
  const size_t length = text.size() > 1 && text[0] >= 0xD800 && text[0] < 0xDC00 ? 2 : 1;
  const std::optional<std::string> bytes = foundation::Utf8(text.substr(0, length));
  if (!bytes) return 0;  // an unpaired surrogate has no bytes to look up
  return GetIndexUsingChar((*bytes)[0]);
}

// The one character of a code; NUL when it has none.
char16_t CharacterOfCode(int32_t code) {
  const std::optional<int> i = TableIndex(code);
  if (!i) return u'\0';
  const unsigned char b = charactersTable[*i];
  if (b >= 0xEA && b <= 0xED) return kPlaceholderCharacters[b - 0xEA];
  return static_cast<char16_t>(b);
}

}  // namespace

extern "C" {

const uint64_t tagMagicNumber = tastra::kTagMagicNumber;

int64_t GetIndexUsingChar(char c) {
  for (int i = 0; i < kTableSize; ++i) {
    if (charactersTable[i] == static_cast<unsigned char>(c)) return i;
  }
  return 0;
}

int64_t GetIndexUsingString(const char16_t* text) {
  return IndexOfText(text ? std::u16string_view(text) : std::u16string_view());
}

char GetCharacterUsingIndex(int32_t index) {
  const std::optional<int> i = TableIndex(index);
  return i ? static_cast<char>(charactersTable[*i]) : '\0';
}

char16_t* GetStringUsingIndex(int32_t index) {
  const char16_t c = CharacterOfCode(index);
  if (c == u'\0') return nullptr;
  char16_t* text = new (std::nothrow) char16_t[2];
  if (text) {
    text[0] = c;
    text[1] = u'\0';
  }
  return text;
}

void ReleaseStringUsingIndex(char16_t* text) { delete[] text; }

}  // extern "C"

namespace tastra {

int64_t GetIndexUsingString(const std::u16string& text) { return IndexOfText(text); }

std::u16string GetStringUsingIndex(int32_t index) {
  const char16_t c = CharacterOfCode(index);
  return c == u'\0' ? std::u16string() : std::u16string(1, c);
}

}  // namespace tastra
