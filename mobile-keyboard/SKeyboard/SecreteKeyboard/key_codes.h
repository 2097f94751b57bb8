// Key codes: the integer every key carries and hands to the keyboard
// container. 0-96 is a character's index in the character table, 255-351 the
// same plus tagMagicNumber, 1001-1012 control codes.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_

#include <cstdint>
#include <string>

extern "C" {

// The offset that gives a character key a second code (255).
extern const uint64_t tagMagicNumber;

// Index of the byte in the character table; 0 when it is not there (as for
// "1", whose index is 0).
int64_t GetIndexUsingChar(char c);

// Code of the character the text stands for: 78 to 81 for exactly "€", "£",
// "¥" and "•", else the index of the first byte of its UTF-8 form.
int64_t GetIndexUsingString(const std::u16string& text);

// The table byte of a character code (the euro, pound, yen and bullet keys
// have the placeholder bytes 0xEA to 0xED); NUL for any other code.
char GetCharacterUsingIndex(int32_t index);

// The one-character text of a character code; empty for any other code.
std::u16string GetStringUsingIndex(int32_t index);

}  // extern "C"

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEY_CODES_H_
