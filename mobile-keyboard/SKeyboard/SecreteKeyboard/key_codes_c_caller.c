// A C caller of the key-code functions, for the tests: the header compiles
// as C and the functions are reachable under their C names.
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

// The code of the text of `code`, found again through its text; -1 when the
// code has no text. The text is released as its maker asks.
int64_t KeyCodeThroughItsText(int32_t code) {
  char16_t* text = GetStringUsingIndex(code);
  if (!text) return -1;
  const int64_t back = text[1] == 0 ? GetIndexUsingString(text) : -2;
  ReleaseStringUsingIndex(text);
  return back;
}

// tagMagicNumber as C sees it.
uint64_t MagicNumberSeenFromC(void) { return tagMagicNumber; }
