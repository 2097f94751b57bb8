// URL operations on a URL or value text (the receiver, `self`). The web
// keyboard reads its page request with urlParamValueOfName; the rest is
// offered to the host app.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_URL_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_URL_H_

#include <cstdint>
#include <optional>
#include <string>

#include "SKeyboard/Logic/url_parser.h"

namespace tastra {
namespace Url {

// Returned by urlParamIndexOfName when the name is not found.
inline constexpr int64_t kNotFound = INT64_MAX;

// Percent-encoded for a query value: only ASCII letters, digits and
// "-._~&=" stay as they are. Absent when the text has no UTF-8 form.
std::optional<std::u16string> urlencode(const std::u16string& self);
// "+" read as a space, then percent escapes as UTF-8; absent on a malformed
// escape or bytes that are not UTF-8.
std::optional<std::u16string> urldecode(const std::u16string& self);
// The decoded value of the first item of that name, or absent.
std::optional<std::u16string> urlParamValueOfName(const std::u16string& self,
                                                  const std::u16string& name);
std::u16string urlStringByRemoveParam(const std::u16string& self, const std::u16string& name);
std::u16string urlStringWithoutQuery(const std::u16string& self);
// Position of "&name=", else of "?name=", letter case ignored; else kNotFound.
int64_t urlParamIndexOfName(const std::u16string& self, const std::u16string& name);
// One item per entry added or replaced, values percent-encoded; absent when
// a value has no UTF-8 form.
std::optional<std::u16string> urlStringByAddingQueryParams(
    const std::u16string& self, const std::optional<QueryDictionary>& params);
std::optional<std::u16string> urlStringByAddingQuery(const std::u16string& self,
                                                     const std::u16string& name,
                                                     const std::u16string& value);
QueryDictionary allQueryValuesWithKeys(const std::u16string& self);

}  // namespace Url
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_STRING_URL_H_
