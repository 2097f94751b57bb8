/*
 * Cuts a URL text once, in the constructor, into a base and a list of raw items; lookups and edits
 * then work on that list, and urlWithQuery joins the two again. Matching by name is done in
 * queryForName alone, and reading, removing and replacing go through it, so they agree on which
 * item a name means.
 */
#include "SKeyboard/Logic/url_parser.h"

#include <algorithm>
#include <utility>

#include "SKeyboard/Logic/string_additions.h"
#include "platform/foundation/scanner.h"
#include "platform/foundation/string16.h"

namespace tastra {

UrlParser::UrlParser(const std::u16string& urlString) {
  foundation::Scanner scanner(urlString);
  // The skipped set also swallows the "?" that ended the base and the "&" between items, so no
  // item is empty.
  scanner.setCharactersToBeSkipped(u"&?");
  scanner.scanUpToCharactersFromSet(u"?", &orginateUrlWithoutQuery);
  std::u16string item;
  while (scanner.scanUpToCharactersFromSet(u"&", &item)) mutableQueries.push_back(item);
}

std::optional<std::u16string> UrlParser::queryForName(const std::u16string& name) const {
  const std::u16string prefix = name + u"=";
  for (const std::u16string& item : mutableQueries) {
    // The strict comparison passes over items with nothing after the "=".
    if (item.size() > prefix.size() &&
        NSString_Additions::isCaseInsensitiveEqualToString(item.substr(0, prefix.size()), prefix)) {
      return item;
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> UrlParser::valueForQueryName(const std::u16string& name) const {
  const std::optional<std::u16string> item = queryForName(name);
  if (!item) return std::nullopt;
  // The matched prefix is as long as the name plus its "=", whatever its letter case.
  return item->substr(name.size() + 1);
}

bool UrlParser::removeQuery(const std::u16string& name) {
  const std::optional<std::u16string> item = queryForName(name);
  if (!item) return false;
  // Compares whole items with letter case, unlike the lookup: after "a=1" is found, "A=1" would
  // stay.
  mutableQueries.erase(std::remove(mutableQueries.begin(), mutableQueries.end(), *item),
                       mutableQueries.end());
  return true;
}

void UrlParser::appendQuery(const std::u16string& name, const std::u16string& value) {
  removeQuery(name);
  mutableQueries.push_back(name + u"=" + value);
}

std::u16string UrlParser::urlWithoutQuery() const { return orginateUrlWithoutQuery; }

std::u16string UrlParser::urlWithQuery() const {
  if (mutableQueries.empty()) return orginateUrlWithoutQuery;
  std::u16string url = orginateUrlWithoutQuery + u"?";
  for (const std::u16string& item : mutableQueries) url += item + u"&";
  // Takes off the "&" after the last item; the early return for an empty list keeps this from
  // taking the "?".
  url.pop_back();
  return url;
}

QueryDictionary UrlParser::allQueryValuesWithKeys() const {
  QueryDictionary values;
  for (const std::u16string& item : mutableQueries) {
    const size_t eq = item.find(u'=');
    // Skips an item with no "=" or with a second one.
    if (eq == std::u16string::npos || item.find(u'=', eq + 1) != std::u16string::npos) continue;
    values[foundation::TrimmingWhitespace(std::u16string_view(item).substr(0, eq))] =
        foundation::TrimmingWhitespace(std::u16string_view(item).substr(eq + 1));
  }
  return values;
}

void UrlParser::setQueries(std::vector<std::u16string> queries) {
  mutableQueries = std::move(queries);
}

}  // namespace tastra
