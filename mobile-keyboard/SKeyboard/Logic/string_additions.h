// String additions offered to the host app; the keyboard itself uses the
// case-insensitive equality (keyboard kinds, URL item names).
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_ADDITIONS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_ADDITIONS_H_

#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace tastra {
namespace NSString_Additions {

// Equal without regard to letter case; false for an absent receiver.
bool isCaseInsensitiveEqualToString(const std::optional<std::u16string>& self,
                                    const std::u16string& other);
// -1, 0 or 1.
int compareString(const std::u16string& self, const std::u16string& other);
// The opposite sign of compareString.
int compareStringDecending(const std::u16string& self, const std::u16string& other);
// -1, 0 or 1, runs of digits compared by value ("2.10" after "2.9").
int versionStringCompare(const std::u16string& self, const std::u16string& other);
// True when `other` occurs in the receiver; never for an empty `other`.
bool zt_containsString(const std::u16string& self, const std::u16string& other);
// The predefined XML entities and numeric character references decoded;
// everything else, unknown or malformed references included, unchanged.
std::u16string stringByUnescapingHTMLEntities(const std::u16string& self);

std::optional<std::u16string> stringWithStringOrNil(const std::optional<std::u16string>& text);
// True when absent or empty.
bool isStringEmpty(const std::optional<std::u16string>& text);
// Two lowercase hexadecimal digits per byte.
std::u16string hexStringFromData(const foundation::Data& data);
// A new random UUID in uppercase.
std::u16string UUIDString();
// Standard Base64 of the HMAC-SHA1 of `text` under `key`, each taken as UTF-8
// up to its first NUL. Absent when either has no UTF-8 form.
std::optional<std::u16string> hmac_sha1(const std::u16string& key, const std::u16string& text);
// The card number with all but its first and last four characters (from 9
// characters) or its last four (5 to 8) replaced by "*".
std::u16string parseCardNoToStarString(const std::u16string& cardNo);

}  // namespace NSString_Additions
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_ADDITIONS_H_
