/*
 * Checks the URL parser first, then the free functions built on it, with literal URLs and their
 * expected parts. The parser tests pin down how items are split, matched, removed and joined
 * again, on which the results of the later tests rest. Absent results are compared with
 * std::nullopt, which keeps them apart from empty texts.
 */
#include "SKeyboard/Logic/string_url.h"

#include <string>
#include <vector>

#include "SKeyboard/Logic/url_parser.h"
#include "gtest/gtest.h"
#include "mobile-keyboard/testing/test_support.h"

namespace tastra {
namespace {

using test::N;

// One row of the table: the input, the part expected before the query, and the items expected in
// their order.
struct SplitCase {
  std::u16string url;
  std::u16string base;
  std::vector<std::u16string> items;
};

TEST(UrlParserTest, SplitsAndBuildsAgain) {
  // Separators are skipped before each scan, not after it. So "?a=1&b=2" loses its leading "?" and
  // the rest, holding no other "?", is all base, while in "x?a=1?b=2&c=3" the second "?" stays
  // inside the first item.
  const SplitCase cases[] = {
      {u"qel://keyboard?Keyboard=number&ID=a%20b",
       u"qel://keyboard",
       {u"Keyboard=number", u"ID=a%20b"}},
      {u"http://host/path", u"http://host/path", {}},
      {u"?a=1&b=2", u"a=1&b=2", {}},
      {u"x?a=1?b=2&c=3", u"x", {u"a=1?b=2", u"c=3"}},
      {u"x?&&a=1&&b=2&", u"x", {u"a=1", u"b=2"}},
      {u"x?a=1#frag", u"x", {u"a=1#frag"}},
      {u"&&?x?a", u"x", {u"a"}},
      {u"", u"", {}},
      {u"???", u"", {}},
  };
  for (const SplitCase& c : cases) {
    const UrlParser parser(c.url);
    EXPECT_EQ(parser.urlWithoutQuery(), c.base) << N(c.url);
    EXPECT_EQ(parser.queries(), c.items) << N(c.url);
    EXPECT_EQ(Url::urlStringWithoutQuery(c.url), c.base) << N(c.url);
  }
  // Without items no "?" is added; with them, the empty ones between doubled separators are gone
  // for good.
  EXPECT_EQ(UrlParser(u"http://host/path").urlWithQuery(), u"http://host/path");
  EXPECT_EQ(UrlParser(u"x?&&a=1&&b=2&").urlWithQuery(), u"x?a=1&b=2");
}

TEST(UrlParserTest, FindsItemsByNameIgnoringCase) {
  const UrlParser parser(u"x?Keyboard=number&id=&ID==x&len=1&LEN=2&pointy=3=4");
  EXPECT_EQ(parser.queryForName(u"keyboard"), u"Keyboard=number");
  EXPECT_EQ(parser.valueForQueryName(u"KEYBOARD"), u"number");
  // "id=" is no longer than the prefix looked for, so the search goes on to "ID==x", whose value
  // after the first "=" is "=x".
  EXPECT_EQ(parser.valueForQueryName(u"id"), u"=x") << "an empty value never matches";
  EXPECT_EQ(parser.valueForQueryName(u"len"), u"1") << "the first wins";
  EXPECT_EQ(parser.valueForQueryName(u"pointy"), u"3=4");
  EXPECT_EQ(parser.valueForQueryName(u"length"), std::nullopt);
  // The "=" belongs to the prefix compared, so "key=" does not match the start of
  // "Keyboard=number".
  EXPECT_EQ(parser.valueForQueryName(u"key"), std::nullopt);
  EXPECT_EQ(UrlParser(u"x?a=").valueForQueryName(u"a"), std::nullopt);
}

TEST(UrlParserTest, RemovesAndAppends) {
  UrlParser parser(u"x?a=1&b=2&a=1&A=3");
  // "A" finds "a=1" first, letter case ignored; the removal then compares whole items exactly, so
  // both "a=1" go and "A=3" stays.
  EXPECT_TRUE(parser.removeQuery(u"A"));
  EXPECT_EQ(parser.queries(), (std::vector<std::u16string>{u"b=2", u"A=3"}))
      << "the first item and its exact copies go";
  EXPECT_FALSE(parser.removeQuery(u"zz"));
  // The parser does not encode: the value goes in as given, and "%20" does not become "%2520".
  parser.appendQuery(u"b", u"%20");
  EXPECT_EQ(parser.urlWithQuery(), u"x?A=3&b=%20") << "replaced and moved to the end";
  parser.setQueries({u"k=v"});
  EXPECT_EQ(parser.urlWithQuery(), u"x?k=v");
}

TEST(UrlParserTest, AllValuesWithKeys) {
  // The first "a" is overwritten by the later 3. " b = x=y " has two "=" and "noequals" has none,
  // so both are passed over, and "b" gets its empty value from "b=".
  const QueryDictionary expected = {{u"a", u"3"}, {u"b", u""}, {u"c", u"x y"}};
  EXPECT_EQ(UrlParser(u"x?a=1& b = x=y &c= x y &a=3&b=&noequals").allQueryValuesWithKeys(),
            expected);
  EXPECT_EQ(Url::allQueryValuesWithKeys(u"x?a=1& b = x=y &c= x y &a=3&b=&noequals"), expected);
}

TEST(StringUrlTest, EncodesAndDecodesValues) {
  // Each pair is checked in both directions. The two characters beyond ASCII take three UTF-8
  // bytes each, hence three escapes each.
  const std::pair<std::u16string, std::u16string> encoded[] = {
      {u"a b&c", u"a%20b&c"},
      {u"k=v", u"k=v"},
      {u"-._~AZaz09", u"-._~AZaz09"},
      {u"!*'();:@+$,/?%#[]", u"%21%2A%27%28%29%3B%3A%40%2B%24%2C%2F%3F%25%23%5B%5D"},
      {u"\u4E2D\u20AC", u"%E4%B8%AD%E2%82%AC"},
      {u"\"<>", u"%22%3C%3E"},
  };
  for (const auto& [plain, escaped] : encoded) {
    EXPECT_EQ(Url::urlencode(plain), escaped) << N(plain);
    EXPECT_EQ(Url::urldecode(escaped), plain) << N(escaped);
  }
  EXPECT_EQ(Url::urldecode(u"a+b%2Bc"), u"a b+c");
  // 0xE4 opens a three-byte UTF-8 sequence that does not follow, and in the next case no hex
  // digits follow the "%".
  EXPECT_EQ(Url::urldecode(u"%E4"), std::nullopt);
  EXPECT_EQ(Url::urldecode(u"100%"), std::nullopt);
  // Half of a surrogate pair stands for no character, so it cannot be written as UTF-8.
  EXPECT_EQ(Url::urlencode(std::u16string(1, u'\xD800')), std::nullopt);
}

TEST(StringUrlTest, ParamValueOfName) {
  const std::u16string url = u"qel://keyboard?Keyboard=number&ID=a%20b&x=%E4&plus=a+b";
  EXPECT_EQ(Url::urlParamValueOfName(url, u"keyboard"), u"number");
  EXPECT_EQ(Url::urlParamValueOfName(url, u"id"), u"a b");
  EXPECT_EQ(Url::urlParamValueOfName(url, u"plus"), u"a b");
  EXPECT_EQ(Url::urlParamValueOfName(url, u"length"), std::nullopt);
  EXPECT_EQ(Url::urlParamValueOfName(url, u"x"), std::nullopt) << "a malformed escape";
}

TEST(StringUrlTest, ParamIndexOfName) {
  // The position is that of the separator, not of the name: "&" is at index 5.
  EXPECT_EQ(Url::urlParamIndexOfName(u"x?a=1&Name=2", u"name"), 5);
  EXPECT_EQ(Url::urlParamIndexOfName(u"x?name=1&name=2", u"NAME"), 8)
      << "\"&\" is looked for first";
  EXPECT_EQ(Url::urlParamIndexOfName(u"x?name=1", u"name"), 1);
  EXPECT_EQ(Url::urlParamIndexOfName(u"x?names=1", u"name"), Url::kNotFound);
  EXPECT_EQ(Url::kNotFound, INT64_MAX);
}

TEST(StringUrlTest, AddsAndRemovesItems) {
  EXPECT_EQ(Url::urlStringByAddingQuery(u"x?a=1&b=2", u"a", u"a b&c"), u"x?b=2&a=a%20b&c");
  EXPECT_EQ(Url::urlStringByAddingQuery(u"x", u"n", u"v"), u"x?n=v");
  // The entries are given as b, a but appended as a, b, because the dictionary sorts its keys.
  EXPECT_EQ(
      Url::urlStringByAddingQueryParams(u"x?a=1", QueryDictionary{{u"b", u"\u20AC"}, {u"a", u"2"}}),
      u"x?a=2&b=%E2%82%AC");
  // No dictionary means no change to the items, yet the stray "&" at both ends disappear in the
  // rebuilt text.
  EXPECT_EQ(Url::urlStringByAddingQueryParams(u"x?&a=1&", std::nullopt), u"x?a=1");
  EXPECT_EQ(Url::urlStringByAddingQuery(u"x", u"n", std::u16string(1, u'\xD800')), std::nullopt);
  EXPECT_EQ(Url::urlStringByRemoveParam(u"x?a=1&b=2&a=1", u"A"), u"x?b=2");
  EXPECT_EQ(Url::urlStringByRemoveParam(u"x?a=1", u"b"), u"x?a=1");
}

}  // namespace
}  // namespace tastra
