// Star Base64: Base64 with "*" in place of "+", used for the encrypted part of
// merchant codes and for the signatures the bank hands over as text. Works on
// caller buffers, allocates nothing and keeps no state.
#ifndef CLIENT_BASE64_H_
#define CLIENT_BASE64_H_

namespace melvane {

// Value that Base64Value gives a character outside the alphabet.
constexpr unsigned kBase64NotInAlphabet = 65;

// Writes the 4 * ceil(length / 3) characters of data into out. Returns their
// number, or 0 when there is no input or out has too little room. A
// terminating zero is added only when it fits before the last byte of out.
int Base64Encode(const unsigned char* data, int length, char* out, int outSize);

// 0 to 63 for a character of the alphabet, kBase64NotInAlphabet otherwise.
unsigned Base64Value(char c);

// Decodes up to length characters of text, skipping characters outside the
// alphabet and stopping at the first "=". Returns the number of bytes
// written, or 0 when there is no input or the last group is malformed. At most
// outSize - 1 bytes come out; the rest of a longer text is ignored.
int Base64Decode(const char* text, int length, unsigned char* out, int outSize);

}  // namespace melvane

#endif  // CLIENT_BASE64_H_
