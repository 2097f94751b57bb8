// The keyboard container's input buffer: one entry per typed character, in
// typing order. While bNeedEncrypt is set every entry is protected, the
// 8-byte DES-CBC (zero IV, PKCS #7) encryption of the character's UTF-8 bytes
// under desKey, so the buffer never holds a typed character in plain form;
// the plain text exists only inside the call that asks for it. Without the
// flag each entry is the one-unit text itself. The container holds one buffer
// and hands it its key presses; main thread only.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INPUT_BUFFER_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INPUT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"

namespace tastra {

class InputBuffer {
 public:
  // A plain entry (one UTF-16 unit) or a protected one (8 bytes).
  using Entry = std::variant<std::u16string, foundation::Data>;

  // Empty, bNeedEncrypt false, no result, no length limit.
  InputBuffer();
  // Wipes what it holds.
  ~InputBuffer();
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // The protected form of a text: its UTF-8 bytes DES-encrypted under desKey
  // through the general cipher wrapper. A lone surrogate (half of a character
  // outside the Basic Multilingual Plane, as setArrayBufferWithString makes)
  // is taken in its three-byte generalised UTF-8 form, so that the two halves
  // read back as the character. Absent when encryption fails.
  static std::optional<foundation::Data> desEncrytString(const std::u16string& text);
  // The reverse; absent when decryption fails or the bytes are not a text.
  static std::optional<std::u16string> desDecrytData(const foundation::Data& data);

  // The typed text; absent (not empty) when the buffer is empty, and absent
  // when an entry cannot be read back, rather than a text with a character
  // missing. The caller wipes it when done (see Wipe).
  std::optional<std::u16string> plainTextWithArrayBuffer() const;

  // Replaces the content by one entry per UTF-16 unit of `s`, protected when
  // bNeedEncrypt is set; no length limit applies. A unit that cannot be
  // protected leaves the buffer empty rather than holding part of `s`.
  void setArrayBufferWithString(const std::u16string& s);

  void clearInputBuffer();

  // A character key: appends the one-unit text, protected when bNeedEncrypt
  // is set. False, adding nothing, when the buffer already holds
  // textMaxLength entries, when `character` is not one unit, or when it
  // cannot be protected.
  bool appendCharacter(const std::u16string& character);
  // Removes the last entry, when there is one.
  void removeLastEntry();
  size_t count() const { return arrayBuffer_.size(); }

  // Encrypts the plain text for the bank with the built-in client number
  // (QELPasswordEncrypt) and keeps it as encrytResult.
  void generateResult();
  // generateResult, then the result; `error`, when given, is set to the
  // password encryption's error, which is always absent.
  std::optional<std::u16string> encrytResult(std::optional<foundation::Error>* error);
  std::optional<std::u16string> encrytResult();
  void setEncrytResult(std::optional<std::u16string> result);

  const std::vector<Entry>& arrayBuffer() const { return arrayBuffer_; }
  void setArrayBuffer(std::vector<Entry> entries);
  bool bNeedEncrypt() const { return bNeedEncrypt_; }
  void setBNeedEncrypt(bool value) { bNeedEncrypt_ = value; }
  uint64_t textMaxLength() const { return textMaxLength_; }
  void setTextMaxLength(uint64_t value) { textMaxLength_ = value; }

  // Overwrites a text that held typed characters before it is let go.
  static void Wipe(std::u16string* text);

 private:
  std::optional<Entry> EntryOf(const std::u16string& unit) const;

  std::vector<Entry> arrayBuffer_;
  bool bNeedEncrypt_ = false;
  std::optional<std::u16string> encrytResult_;
  uint64_t textMaxLength_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INPUT_BUFFER_H_
