/*
 * Holds typed text as a list of entries, one UTF-16 unit each when filled from text, kept either
 * plain or DES-encrypted according to a flag. Text comes in through EntryOf, which chooses the
 * form, and plainTextWithArrayBuffer joins the entries again so that generateResult can encrypt
 * the whole for the caller. Entries are overwritten before they are dropped, and the temporary
 * plain copies made on the way are overwritten after use.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/input_buffer.h"

#include <openssl/crypto.h>

#include <utility>

#include "SKeyboard/Common/build_settings.h"
#include "SKeyboard/Logic/data_encrypt.h"
#include "SKeyboard/Logic/password_encrypt.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "platform/commoncrypto/cc_crypt.h"
#include "platform/foundation/string16.h"

namespace tastra {

namespace {

constexpr uint32_t kDES = commoncrypto::kCCAlgorithmDES;
constexpr uint32_t kPKCS7 = commoncrypto::kCCOptionPKCS7Padding;
constexpr int64_t kDesKeySize = 8;

// A character outside the basic plane is stored as two entries, each holding half of a surrogate
// pair, so lone halves are normal here.
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// OPENSSL_cleanse is used because a compiler may remove an ordinary clearing of memory that is not
// read again.
void WipeBytes(void* bytes, size_t size) {
  if (size != 0) OPENSSL_cleanse(bytes, size);
}

// A text entry ends up empty, while a data entry keeps its length with its bytes overwritten.
// Callers drop the entry afterwards.
void WipeEntry(InputBuffer::Entry* entry) {
  if (auto* text = std::get_if<std::u16string>(entry)) {
    InputBuffer::Wipe(text);
  } else {
    auto& data = std::get<foundation::Data>(*entry);
    WipeBytes(data.data(), data.size());
  }
}

void WipeEntries(std::vector<InputBuffer::Entry>* entries) {
  for (InputBuffer::Entry& e : *entries) WipeEntry(&e);
  entries->clear();
}

// The UTF-8 bytes of a text, or for a lone surrogate its three-byte
// generalised form (ED A0..BF 80..BF), which no well-formed text has.
std::optional<foundation::Data> BytesOf(const std::u16string& text) {
  if (text.size() == 1 && IsSurrogate(text[0])) {
    // For example D83D becomes ED A0 BD: the top four bits, then the middle six, then the low six.
    const char16_t u = text[0];
    return foundation::Data{static_cast<uint8_t>(0xE0 | (u >> 12)),
                            static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)),
                            static_cast<uint8_t>(0x80 | (u & 0x3F))};
  }
  std::optional<std::string> utf8 = foundation::Utf8(text);
  if (!utf8) return std::nullopt;
  foundation::Data bytes(utf8->begin(), utf8->end());
  // The bytes were copied out of this string, so it is a second plain copy and has to be
  // overwritten too.
  WipeBytes(utf8->data(), utf8->size());
  return bytes;
}

std::optional<std::u16string> TextOf(const foundation::Data& bytes) {
  if (bytes.size() == 3 && bytes[0] == 0xED && (bytes[1] & 0xE0) == 0xA0 &&
      (bytes[2] & 0xC0) == 0x80) {
    // The reverse of BytesOf: ED A0 BD gives D000 | 0800 | 003D, which is D83D again. An ordinary
    // UTF-8 decoder rejects this form, so it has to be caught before the call below.
    return std::u16string(
        1, static_cast<char16_t>(0xD000 | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F)));
  }
  return foundation::StringWithUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

InputBuffer::InputBuffer() = default;

InputBuffer::~InputBuffer() { WipeEntries(&arrayBuffer_); }

std::optional<foundation::Data> InputBuffer::desEncrytString(const std::u16string& text) {
  std::optional<foundation::Data> plain = BytesOf(text);
  if (!plain) return std::nullopt;
  std::optional<foundation::Data> entry =
      Encrypt::encryptData(*plain, kDES, kPKCS7, desKey, kDesKeySize, std::nullopt, nullptr);
  WipeBytes(plain->data(), plain->size());
  return entry;
}

std::optional<std::u16string> InputBuffer::desDecrytData(const foundation::Data& data) {
  std::optional<foundation::Data> plain =
      Encrypt::decryptData(data, kDES, kPKCS7, desKey, kDesKeySize, std::nullopt, nullptr);
  if (!plain) return std::nullopt;
  std::optional<std::u16string> text = TextOf(*plain);
  WipeBytes(plain->data(), plain->size());
  return text;
}

// Gives no value for an empty buffer, rather than an empty text. Halves of a surrogate pair in
// neighbouring entries come together again as the units are joined.
std::optional<std::u16string> InputBuffer::plainTextWithArrayBuffer() const {
  if (arrayBuffer_.empty()) return std::nullopt;
  std::u16string text;
  // Room for every entry up front, so that growing leaves no copy behind.
  text.reserve(arrayBuffer_.size() * 2);
  for (const Entry& entry : arrayBuffer_) {
    // Each entry is read in the form it was stored in; the buffer only mixes
    // forms when the flag is changed while it holds entries.
    if (const auto* plainEntry = std::get_if<std::u16string>(&entry)) {
      text += *plainEntry;
      continue;
    }
    std::optional<std::u16string> unit = desDecrytData(std::get<foundation::Data>(entry));
    // One entry that cannot be read discards the whole text, so a caller never gets a part of it.
    if (!unit) {
      Wipe(&text);
      return std::nullopt;
    }
    text += *unit;
    Wipe(&*unit);
  }
  return text;
}

std::optional<InputBuffer::Entry> InputBuffer::EntryOf(const std::u16string& unit) const {
  if (!bNeedEncrypt_) return Entry(unit);
  std::optional<foundation::Data> protectedUnit = desEncrytString(unit);
  if (!protectedUnit) return std::nullopt;
  return Entry(std::move(*protectedUnit));
}

// The old entries go first and the new ones are built aside, so a unit that cannot be encrypted
// leaves the buffer empty, not half filled.
void InputBuffer::setArrayBufferWithString(const std::u16string& s) {
  WipeEntries(&arrayBuffer_);
  std::vector<Entry> entries;
  entries.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    std::u16string unit(1, s[i]);
    std::optional<Entry> entry = EntryOf(unit);
    Wipe(&unit);
    if (!entry) {
      WipeEntries(&entries);
      return;
    }
    entries.push_back(std::move(*entry));
  }
  arrayBuffer_ = std::move(entries);
}

void InputBuffer::clearInputBuffer() { WipeEntries(&arrayBuffer_); }

bool InputBuffer::appendCharacter(const std::u16string& character) {
  // The limit counts entries, and so UTF-16 units. An empty string or a whole surrogate pair
  // passed at once is refused.
  if (arrayBuffer_.size() >= textMaxLength_ || character.size() != 1) return false;
  std::optional<Entry> entry = EntryOf(character);
  if (!entry) return false;
  arrayBuffer_.push_back(std::move(*entry));
  return true;
}

void InputBuffer::removeLastEntry() {
  if (arrayBuffer_.empty()) return;
  // Must come before pop_back, which releases the memory without overwriting it.
  WipeEntry(&arrayBuffer_.back());
  arrayBuffer_.pop_back();
}

void InputBuffer::generateResult() {
  std::optional<std::u16string> plain = plainTextWithArrayBuffer();
  // Runs for an empty buffer as well, passing no text, and replaces whatever result was held.
  encrytResult_ = QELPasswordEncrypt::encrypt(plain, foundation::Literal(kBuiltInClientNo));
  if (plain) Wipe(&*plain);
}

// The result is worked out afresh on each call, so one stored by setEncrytResult is replaced here.
std::optional<std::u16string> InputBuffer::encrytResult(std::optional<foundation::Error>* error) {
  generateResult();
  if (error) *error = QELPasswordEncrypt::error();
  return encrytResult_;
}

std::optional<std::u16string> InputBuffer::encrytResult() { return encrytResult(nullptr); }

void InputBuffer::setEncrytResult(std::optional<std::u16string> result) {
  encrytResult_ = std::move(result);
}

// The entries are taken in the form they arrive in, whatever the flag says, since reading goes by
// each entry's own type.
void InputBuffer::setArrayBuffer(std::vector<Entry> entries) {
  WipeEntries(&arrayBuffer_);
  arrayBuffer_ = std::move(entries);
}

void InputBuffer::Wipe(std::u16string* text) {
  // Has to precede clear, which sets the size to zero and would leave nothing to overwrite.
  WipeBytes(text->data(), text->size() * sizeof(char16_t));
  text->clear();
}

}  // namespace tastra
