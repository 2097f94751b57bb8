/*
 * Free functions for comparing, decoding, hashing and masking UTF-16 strings; they share no state.
 * Comparisons and searches are passed on to foundation, while the entity decoder, the hex writer
 * and the card mask work on the characters here. The decoder finds each candidate reference, has
 * ReferencedCharacter judge it and AppendCodePoint write it. hmac_sha1 converts to UTF-8, cuts at
 * the first NUL, computes the digest and encodes it.
 */
#include "SKeyboard/Logic/string_additions.h"

#include <cstdio>
#include <string_view>

#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "platform/commoncrypto/cc_hmac.h"
#include "platform/foundation/string16.h"
#include "platform/foundation/uuid.h"

namespace tastra {
namespace NSString_Additions {

namespace {

// Up to the first NUL, as a C string would be read.
std::string_view UpToNul(const std::string& s) { return std::string_view(s.c_str()); }

// The character a reference names, or absent when it names none: unknown
// entity, malformed number, surrogate or a code point beyond Unicode.
std::optional<char32_t> ReferencedCharacter(std::u16string_view name) {
  if (name == u"amp") return U'&';
  if (name == u"lt") return U'<';
  if (name == u"gt") return U'>';
  if (name == u"quot") return U'"';
  if (name == u"apos") return U'\'';
  // The size test comes first because name[1] is read next; a lone "#" ends here.
  if (name.size() < 2 || name[0] != u'#') return std::nullopt;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  std::u16string_view digits = name.substr(hex ? 2 : 1);
  // Eight digits at most keep the value within 32 bits: hexadecimal reaches 0xFFFFFFFF and decimal
  // 99999999, so the range test below never sees a wrapped number.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  char32_t value = 0;
  for (const char16_t c : digits) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return std::nullopt;
    // For "#x42" the value goes 4, then 4 * 16 + 2 = 66, which is 'B'.
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

void AppendCodePoint(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    // Splits the code point into a surrogate pair. 0x1F600 becomes 0xF600, whose upper bits 0x3D
    // give 0xD83D and lower ten bits 0x200 give 0xDE00.
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

}  // namespace

bool isCaseInsensitiveEqualToString(const std::optional<std::u16string>& self,
                                    const std::u16string& other) {
  return self && foundation::CaseInsensitiveCompare(*self, other) == 0;
}

int compareString(const std::u16string& self, const std::u16string& other) {
  return foundation::Compare(self, other);
}

int compareStringDecending(const std::u16string& self, const std::u16string& other) {
  return -foundation::Compare(self, other);
}

int versionStringCompare(const std::u16string& self, const std::u16string& other) {
  return foundation::NumericCompare(self, other);
}

bool zt_containsString(const std::u16string& self, const std::u16string& other) {
  return foundation::Find(self, other) != std::u16string::npos;
}

std::u16string stringByUnescapingHTMLEntities(const std::u16string& self) {
  std::u16string out;
  // A decoded reference is shorter than its source text, so the output never outgrows this
  // reserve.
  out.reserve(self.size());
  size_t i = 0;
  while (i < self.size()) {
    if (self[i] == u'&') {
      const size_t semicolon = self.find(u';', i + 1);
      if (semicolon != std::u16string::npos) {
        const auto c =
            ReferencedCharacter(std::u16string_view(self).substr(i + 1, semicolon - i - 1));
        if (c) {
          AppendCodePoint(*c, &out);
          // Scanning goes on after the semicolon, so decoded text is not decoded again: "&amp;lt;"
          // gives "&lt;".
          i = semicolon + 1;
          continue;
        }
      }
    }
    // For a rejected reference just the '&' is copied, so a valid one before the same semicolon is
    // still found: "& &lt;" gives "& <".
    out.push_back(self[i++]);
  }
  return out;
}

std::optional<std::u16string> stringWithStringOrNil(const std::optional<std::u16string>& text) {
  return text;
}

bool isStringEmpty(const std::optional<std::u16string>& text) { return !text || text->empty(); }

std::u16string hexStringFromData(const foundation::Data& data) {
  std::string hex;
  hex.reserve(data.size() * 2);
  // Two digits and the NUL that snprintf writes after them.
  char two[3];
  for (const uint8_t b : data) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return foundation::Literal(hex);
}

std::u16string UUIDString() { return foundation::UUIDString(); }

std::optional<std::u16string> hmac_sha1(const std::u16string& key, const std::u16string& text) {
  const std::optional<std::string> keyBytes = foundation::Utf8(key);
  const std::optional<std::string> textBytes = foundation::Utf8(text);
  if (!keyBytes || !textBytes) return std::nullopt;
  // Both views point into keyBytes and textBytes, which therefore have to live until the digest is
  // computed.
  const std::string_view k = UpToNul(*keyBytes);
  const std::string_view t = UpToNul(*textBytes);
  foundation::Data mac(commoncrypto::CC_SHA1_DIGEST_LENGTH);
  if (!commoncrypto::CCHmac(commoncrypto::kCCHmacAlgSHA1, k.data(), k.size(), t.data(), t.size(),
                            mac.data())) {
    return std::nullopt;
  }
  return Base64::encode(mac);
}

std::u16string parseCardNoToStarString(const std::u16string& cardNo) {
  const size_t n = cardNo.size();
  // 16 characters give 4 + 8 stars + 4, and 9 give a single star. Shorter numbers must not get
  // here, as n - 8 would be zero or wrap around.
  if (n >= 9) return cardNo.substr(0, 4) + std::u16string(n - 8, u'*') + cardNo.substr(n - 4);
  if (n >= 5) return std::u16string(n - 4, u'*') + cardNo.substr(n - 4);
  return cardNo;
}

}  // namespace NSString_Additions
}  // namespace tastra
