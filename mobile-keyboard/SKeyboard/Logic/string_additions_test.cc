/*
 * Checks the string functions and Repeat against tables of input and expected output, with N
 * making the texts printable in failure messages. Most cases sit at a boundary: the lengths where
 * the card mask changes form, malformed references, an absent or empty text, a NUL inside a key.
 * Random UUIDs are checked by shape and by two calls differing.
 */
#include "SKeyboard/Logic/string_additions.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "SKeyboard/Logic/string_repeat.h"
#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/testing/test_support.h"

namespace tastra {
namespace {

using namespace NSString_Additions;
using test::N;

TEST(StringAdditionsTest, MasksCardNumbers) {
  // Lengths 9 and 8 lie on either side of the change from keeping both ends to keeping the last
  // four, and 5 and 4 on either side of masking at all.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"9222021234567890", u"9222********7890"},
      {u"123456789", u"1234*6789"},
      {u"12345678", u"****5678"},
      {u"123456", u"**3456"},
      {u"12345", u"*2345"},
      {u"1234", u"1234"},
      {u"", u""},
  };
  for (const auto& [card, masked] : cases)
    EXPECT_EQ(parseCardNoToStarString(card), masked) << N(card);
}

TEST(StringAdditionsTest, Comparisons) {
  struct Case {
    std::u16string a, b;
    // Expected results of compareString and versionStringCompare, which differ where digits are
    // involved.
    int compare, version;
    bool caseInsensitiveEqual;
  };
  // "2.10" sorts before "2.9" by character, since '1' is less than '9', but after it by version,
  // since 10 is more than 9. Uppercase letters have lower codes than lowercase ones, so "NUMBER"
  // comes before "number" although the two are equal without regard to case.
  const Case cases[] = {
      {u"same", u"same", 0, 0, true},          {u"2.10", u"2.9", -1, 1, false},
      {u"2.9", u"2.10", 1, -1, false},         {u"1.0.0", u"1.0.0", 0, 0, true},
      {u"NUMBER", u"number", -1, -1, true},    {u"Number_Dot", u"number_dot", -1, -1, true},
      {u"number", u"number_x", -1, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareString(c.a, c.b), c.compare) << N(c.a) << " " << N(c.b);
    EXPECT_EQ(compareStringDecending(c.a, c.b), -c.compare) << N(c.a) << " " << N(c.b);
    EXPECT_EQ(versionStringCompare(c.a, c.b), c.version) << N(c.a) << " " << N(c.b);
    EXPECT_EQ(isCaseInsensitiveEqualToString(c.a, c.b), c.caseInsensitiveEqual) << N(c.a);
  }
  // An absent receiver does not equal even the empty text.
  EXPECT_FALSE(isCaseInsensitiveEqualToString(std::nullopt, u""));
}

TEST(StringAdditionsTest, ContainsEmptyAndCopies) {
  EXPECT_TRUE(zt_containsString(u"keyboard", u"board"));
  EXPECT_FALSE(zt_containsString(u"keyboard", u"Board"));
  // An empty search text counts as not found, unlike in std::u16string::find, which would report
  // position 0.
  EXPECT_FALSE(zt_containsString(u"keyboard", u""));
  EXPECT_TRUE(isStringEmpty(std::nullopt));
  EXPECT_TRUE(isStringEmpty(u""));
  EXPECT_FALSE(isStringEmpty(u" "));
  EXPECT_EQ(stringWithStringOrNil(std::nullopt), std::nullopt);
  EXPECT_EQ(stringWithStringOrNil(u"x"), u"x");
}

TEST(StringAdditionsTest, UnescapesXmlEntitiesAndNumericReferences) {
  // Covers the named entities, decimal and hexadecimal numbers with either case of "x", and a code
  // point that needs a surrogate pair. The malformed row holds zero, a surrogate, a value past
  // 0x10FFFF, missing digits and a hex digit in a decimal number; it has to come back unchanged.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"a &amp; b", u"a & b"},
      {u"&lt;p&gt;&quot;x&quot;&apos;", u"<p>\"x\"'"},
      {u"&#65;&#x42;&#X43;", u"ABC"},
      {u"&#x20AC;&#8364;", u"\u20AC\u20AC"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"&amp;lt;", u"&lt;"},  // decoded once
      {u"&nbsp;&copy;", u"&nbsp;&copy;"},
      {u"&#0;&#xD800;&#x110000;&#;&#x;&#12a;", u"&#0;&#xD800;&#x110000;&#;&#x;&#12a;"},
      {u"a & b; &amp", u"a & b; &amp"},
      {u"plain", u"plain"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(stringByUnescapingHTMLEntities(in), out) << N(in);
}

TEST(StringAdditionsTest, HexAndUuid) {
  // The zero byte shows that leading zeros are kept, and 0xAB that the letters are lowercase.
  EXPECT_EQ(hexStringFromData({0x00, 0xAB}), u"00ab");
  EXPECT_EQ(hexStringFromData({}), u"");
  const std::string uuid = N(UUIDString());
  ASSERT_EQ(uuid.size(), 36u) << uuid;
  for (size_t i = 0; i < uuid.size(); ++i) {
    // A UUID is 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, which puts the hyphens at
    // these four positions.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(uuid[i], '-') << uuid;
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(uuid[i])) ||
                  (uuid[i] >= 'A' && uuid[i] <= 'F'))
          << uuid;
    }
  }
  EXPECT_NE(UUIDString(), UUIDString());
}

// The NUL case passes explicit lengths, 9 for 4 + 1 + 4 and 30 for 28 + 1 + 1, because a string
// built from the bare literal would already stop at the NUL and prove nothing.
TEST(StringAdditionsTest, HmacSha1OfTexts) {
  // RFC 2202 cases whose key and data are texts, and their published digests.
  struct Case {
    std::u16string key, text;
    foundation::Data digest;
  };
  const Case cases[] = {
      {u"Jefe", u"what do ya want for nothing?", {0xef, 0xfc, 0xdf, 0x6a, 0xe5, 0xeb, 0x2f,
                                                  0xa2, 0xd2, 0x74, 0x16, 0xd5, 0xf1, 0x84,
                                                  0xdf, 0x9c, 0x25, 0x9a, 0x7c, 0x79}},
      {std::u16string(20, u'\x0c'),
       u"Test With Truncation",
       {0x4c, 0x1a, 0x03, 0x42, 0x4b, 0x55, 0xe0, 0x7f, 0xe7, 0xf2,
        0x7b, 0xe1, 0xd5, 0x8b, 0xb9, 0x32, 0x4a, 0x9a, 0x5a, 0x04}},
      {std::u16string(20, u'\x0b'), u"Hi There", {0xb6, 0x17, 0x31, 0x86, 0x55, 0x05, 0x72,
                                                  0x64, 0xe2, 0x8b, 0xc0, 0xb6, 0xfb, 0x37,
                                                  0x8c, 0x8e, 0xf1, 0x46, 0xbe, 0x00}},
  };
  for (const Case& c : cases) {
    const std::optional<std::u16string> mac = hmac_sha1(c.key, c.text);
    ASSERT_TRUE(mac);
    EXPECT_EQ(*mac, Base64::encode(c.digest)) << N(c.text);
    // A 20-byte digest makes seven groups of four characters, the last holding two bytes and
    // therefore one '='.
    EXPECT_EQ(mac->size(), 28u);
    EXPECT_EQ(mac->back(), u'=');
  }
  // Key and text are read up to their first NUL.
  EXPECT_EQ(hmac_sha1(std::u16string(u"Jefe\0junk", 9),
                      std::u16string(u"what do ya want for nothing?\0x", 30)),
            hmac_sha1(u"Jefe", u"what do ya want for nothing?"));
  // A lone surrogate has no UTF-8 form, so there are no key bytes to hash with.
  EXPECT_FALSE(hmac_sha1(std::u16string(1, u'\xD800'), u"x"));
}

TEST(RepeatTest, RepeatsTheText) {
  EXPECT_EQ(Repeat::repeatTimes(u"ab", 3), u"ababab");
  EXPECT_EQ(Repeat::repeatTimes(u"\u20AC", 2), u"\u20AC\u20AC");
  EXPECT_EQ(Repeat::repeatTimes(u"ab", 0), u"");
  EXPECT_EQ(Repeat::repeatTimes(u"", 5), u"");
  // The count is 2^63, and times two characters it is 2^64, which wraps to 0 in 64 bits. A length
  // check on the plain product would miss it.
  EXPECT_THROW(Repeat::repeatTimes(u"ab", UINT64_MAX / 2 + 1), std::length_error);
}

}  // namespace
}  // namespace tastra
