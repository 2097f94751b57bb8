#include "SKeyboard/SecreteKeyboard/key_codes.h"

#include <optional>

#include "platform/foundation/string16.h"

namespace {

constexpr int kTableSize = 97;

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

}  // namespace

extern "C" {

const uint64_t tagMagicNumber = 255;

int64_t GetIndexUsingChar(char c) {
  for (int i = 0; i < kTableSize; ++i) {
    if (charactersTable[i] == static_cast<unsigned char>(c)) return i;
  }
  return 0;
}

int64_t GetIndexUsingString(const std::u16string& text) {
  for (int i = 0; i < 4; ++i) {
    if (text.size() == 1 && text[0] == kPlaceholderCharacters[i]) return kFirstPlaceholder + i;
  }
  if (text.empty()) return GetIndexUsingChar('\0');
  // Only the first character's first UTF-8 byte counts.
  const size_t length = text.size() > 1 && text[0] >= 0xD800 && text[0] < 0xDC00 ? 2 : 1;
  const std::optional<std::string> bytes =
      foundation::Utf8(std::u16string_view(text).substr(0, length));
  if (!bytes) return 0;  // an unpaired surrogate has no bytes to look up
  return GetIndexUsingChar((*bytes)[0]);
}

char GetCharacterUsingIndex(int32_t index) {
  const std::optional<int> i = TableIndex(index);
  return i ? static_cast<char>(charactersTable[*i]) : '\0';
}

std::u16string GetStringUsingIndex(int32_t index) {
  const std::optional<int> i = TableIndex(index);
  if (!i) return std::u16string();
  const unsigned char b = charactersTable[*i];
  if (b >= 0xEA && b <= 0xED) return std::u16string(1, kPlaceholderCharacters[b - 0xEA]);
  return std::u16string(1, static_cast<char16_t>(b));
}

}  // extern "C"
