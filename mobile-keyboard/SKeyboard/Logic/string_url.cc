/*
 * Edits and reads the query of a URL text without keeping anything between calls: the functions
 * that work on items parse the text into a UrlParser of their own and return a new text or value.
 * Values are encoded before they go into the parser and decoded after they come out of it, while
 * names pass through as given.
 */
#include "SKeyboard/Logic/string_url.h"

#include <algorithm>

#include "platform/foundation/string16.h"

namespace tastra {
namespace Url {

std::optional<std::u16string> urlencode(const std::u16string& self) {
  return foundation::AddingPercentEscapes(self, u"!*'();:@+$,/?%#[]");
}

std::optional<std::u16string> urldecode(const std::u16string& self) {
  std::u16string spaced = self;
  // This must come before the escapes are resolved, or an escaped plus would turn into a space
  // too: "a+b%2Bc" gives "a b+c".
  std::replace(spaced.begin(), spaced.end(), u'+', u' ');
  return foundation::ReplacingPercentEscapes(spaced);
}

std::optional<std::u16string> urlParamValueOfName(const std::u16string& self,
                                                  const std::u16string& name) {
  const std::optional<std::u16string> value = UrlParser(self).valueForQueryName(name);
  if (!value) return std::nullopt;
  return urldecode(*value);
}

std::u16string urlStringByRemoveParam(const std::u16string& self, const std::u16string& name) {
  UrlParser parser(self);
  // The result is not needed: without a match the URL is still put together again, which drops
  // stray separators.
  parser.removeQuery(name);
  return parser.urlWithQuery();
}

std::u16string urlStringWithoutQuery(const std::u16string& self) {
  return UrlParser(self).urlWithoutQuery();
}

int64_t urlParamIndexOfName(const std::u16string& self, const std::u16string& name) {
  // The whole text is searched for the "&" form before the "?" form is tried, so "x?name=1&name=2"
  // gives 8, not 1.
  for (const char16_t* lead : {u"&", u"?"}) {
    const size_t at = foundation::CaseInsensitiveFind(self, lead + name + u"=");
    if (at != std::u16string::npos) return static_cast<int64_t>(at);
  }
  return kNotFound;
}

std::optional<std::u16string> urlStringByAddingQueryParams(
    const std::u16string& self, const std::optional<QueryDictionary>& params) {
  UrlParser parser(self);
  if (params) {
    // The dictionary is a sorted map, so items are appended in the order of their names, whatever
    // order the caller wrote.
    for (const auto& [name, value] : *params) {
      const std::optional<std::u16string> encoded = urlencode(value);
      if (!encoded) return std::nullopt;
      parser.appendQuery(name, *encoded);
    }
  }
  return parser.urlWithQuery();
}

std::optional<std::u16string> urlStringByAddingQuery(const std::u16string& self,
                                                     const std::u16string& name,
                                                     const std::u16string& value) {
  const std::optional<std::u16string> encoded = urlencode(value);
  if (!encoded) return std::nullopt;
  UrlParser parser(self);
  parser.appendQuery(name, *encoded);
  return parser.urlWithQuery();
}

QueryDictionary allQueryValuesWithKeys(const std::u16string& self) {
  return UrlParser(self).allQueryValuesWithKeys();
}

}  // namespace Url
}  // namespace tastra
