// A C caller of WebBase64Encode, for the tests: the header compiles as C and
// the function is reachable under its C name.
#include <string.h>

#include "mobile-keyboard/SKeyboard/Common/base64.h"

// WebBase64Encode of the zero-terminated `text` into `output` of `outputSize`.
int WebBase64EncodeTextFromC(const char* text, char* output, int outputSize) {
  return WebBase64Encode((const unsigned char*)text, (int)strlen(text), output, outputSize);
}
