// Key codes: the integer every key carries and hands to the keyboard
// container. 0-96 is a character's index in the character table, 255-351 the
// same plus tagMagicNumber, 1001-1012 control codes.
//
// The exported functions have C linkage and a C form, so that a C caller can
// include this header too; C++ callers have the same operations on
// std::u16string in namespace tastra, with the control codes and the ranges
// of codes the pads give their keys.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_

#ifdef __cplusplus
#include <cstdint>
#include <string>
extern "C" {
#else
#include <stdint.h>
#include <uchar.h>
#endif

// The offset that gives a character key a second code (255).
extern const uint64_t tagMagicNumber;

// Index of the byte in the character table; 0 when it is not there (as for
// "1", whose index is 0).
int64_t GetIndexUsingChar(char c);

// Code of the character the zero-terminated UTF-16 text stands for: 78 to 81
// for exactly "€", "£", "¥" and "•", else the index of the first byte of its
// UTF-8 form. A null text counts as the empty one.
int64_t GetIndexUsingString(const char16_t* text);

// The table byte of a character code (the euro, pound, yen and bullet keys
// have the placeholder bytes 0xEA to 0xED); NUL for any other code.
char GetCharacterUsingIndex(int32_t index);

// A new zero-terminated UTF-16 text of the one character of a character code,
// which the caller releases with ReleaseStringUsingIndex; null for any other
// code, and when no memory is left.
char16_t* GetStringUsingIndex(int32_t index);

// Releases a text of GetStringUsingIndex; null does nothing.
void ReleaseStringUsingIndex(char16_t* text);

#ifdef __cplusplus
}  // extern "C"

namespace tastra {

// The offset of the second code of a character, tagMagicNumber's value.
inline constexpr int64_t kTagMagicNumber = 255;
// Character codes: the indices 0 to 96 of the character table.
inline constexpr int64_t kCharacterCount = 97;

// Control codes of the keys.
enum SKeyboardControlCode : int64_t {
  kKeyShift = 1001,  // the letter pads keep it to themselves
  kKeyDelete = 1002,
  kKeyNumbers = 1003,
  kKeySymbols = 1004,
  kKeySpace = 1005,
  kKeyDone = 1006,
  kKeyBack = 1007,
  kKeyCharacters = 1008,
  kKeySymbolMode = 1009,  // the standard symbol pad keeps it to itself
  kKeyNewLoginCharacters = 1010,
  kKeyNewLoginNumbers = 1011,
  kKeyNewLoginSymbols = 1012,
};

// The drawn keys of the standard symbol pad: two rows of ten in each mode,
// each row a run of codes, and five wide keys that are the same in both.
inline constexpr int64_t kSymbolRowLength = 10;
inline constexpr int64_t kSymbolRow1First = 62;                    // "[" to "="
inline constexpr int64_t kSymbolRow2First = 72;                    // "_" to "•"
inline constexpr int64_t kNumberRow1First = kTagMagicNumber;       // "1" to "0"
inline constexpr int64_t kNumberRow2First = kTagMagicNumber + 87;  // "-" to the double quote
inline constexpr int64_t kWideKeyFirst = 82;                       // "." to "'"
inline constexpr int64_t kWideKeyCount = 5;

// The code of the character `text` stands for, as the C form gives it, but
// for a text of any length (a NUL in it is a character like any other).
int64_t GetIndexUsingString(const std::u16string& text);
// The one-character text of a character code; empty for any other code.
std::u16string GetStringUsingIndex(int32_t index);

}  // namespace tastra
#endif  // __cplusplus

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_
