// Splits a URL text into the part before its query and the query's items,
// finds items by name without regard to letter case, and builds the text
// again. Items stay exactly as they stand in the text: not decoded, not
// trimmed; several may have the same name.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_URL_PARSER_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_URL_PARSER_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tastra {

// Item names to values.
using QueryDictionary = std::map<std::u16string, std::u16string>;

class UrlParser {
 public:
  explicit UrlParser(const std::u16string& urlString);  // initWithUrlString:

  // The first item "name=value" whose name matches and whose value is not
  // empty, whole; its value, after the first "=".
  std::optional<std::u16string> queryForName(const std::u16string& name) const;
  std::optional<std::u16string> valueForQueryName(const std::u16string& name) const;

  // Removes the first item of that name and every exact copy of it.
  bool removeQuery(const std::u16string& name);
  // Replaces the first item of that name by "name=value" at the end.
  void appendQuery(const std::u16string& name, const std::u16string& value);

  std::u16string urlWithoutQuery() const;
  std::u16string urlWithQuery() const;
  // Keys and values of the items of exactly one "=", trimmed; later items win.
  QueryDictionary allQueryValuesWithKeys() const;

  const std::vector<std::u16string>& queries() const { return mutableQueries; }
  void setQueries(std::vector<std::u16string> queries);

 private:
  std::vector<std::u16string> mutableQueries;
  std::u16string orginateUrlWithoutQuery;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_URL_PARSER_H_
