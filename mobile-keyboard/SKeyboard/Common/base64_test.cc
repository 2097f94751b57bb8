/*
 * Checks the encoder and decoder against fixed tables, the openssl tool and each other, then
 * WebBase64Encode against buffers of chosen sizes. The tables hold the edge cases: pads, empty
 * input, the characters that differ between the alphabets, and text that is rejected or only
 * partly read. The buffer tests also look at what was left untouched, since the function may write
 * some groups and still return 0.
 */
#include "mobile-keyboard/SKeyboard/Common/base64.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/foundation/string16.h"
#include "platform/testing/openssl_tool.h"

// base64_c_caller.c
extern "C" int WebBase64EncodeTextFromC(const char* text, char* output, int outputSize);

namespace tastra {
namespace {

using foundation::Data;
using test::Bytes;
using test::N;

struct EncodeCase {
  Data bytes;
  std::u16string standard;
  std::u16string urlsafe;
};

// Each row goes through all four overloads; those without a flag must give the standard text. The
// bytes FB EF BE are four sextets of 62 and FF FF FF four of 63, which are the two places where
// the alphabets differ.
TEST(Base64Test, EncodesInBothAlphabets) {
  const EncodeCase cases[] = {
      {Bytes("abc"), u"YWJj", u"YWJj"},
      {Bytes("ab"), u"YWI=", u"YWI_"},
      {Bytes("a"), u"YQ==", u"YQ__"},
      {Data{0xFB, 0xFF}, u"+/8=", u"*-8_"},
      {Data{0xFB, 0xEF, 0xBE}, u"++++", u"****"},
      {Data{0xFF, 0xFF, 0xFF}, u"////", u"----"},
      {Data(), u"", u""},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(Base64::encode(c.bytes), c.standard);
    EXPECT_EQ(Base64::encode(c.bytes, false), c.standard);
    EXPECT_EQ(Base64::encode(c.bytes, true), c.urlsafe);
    EXPECT_EQ(Base64::encode(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.standard);
  }
  EXPECT_EQ(Base64::encode(nullptr, 3, true), u"");
  const uint8_t three[] = {'a', 'b', 'c'};
  EXPECT_EQ(Base64::encode(three, -3, false), u"");
}

TEST(Base64Test, StandardTextMatchesTheOpensslTool) {
  Data bytes(128);
  // As 37 is odd, the 128 values are all different; the cast keeps the low byte.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 201);
  const std::optional<Data> expected = testing_support::RunOpenssl({"base64", "-A"}, bytes);
  ASSERT_TRUE(expected);
  const std::u16string standard = Base64::encode(bytes);
  EXPECT_EQ(N(standard), std::string(expected->begin(), expected->end()));

  const std::u16string urlsafe = Base64::encode(bytes, true);
  // 128 bytes are 42 full groups and two bytes over, so 43 * 4 = 172 characters with a single pad
  // at index 171.
  ASSERT_EQ(urlsafe.size(), 172u);
  EXPECT_EQ(urlsafe.back(), u'_');
  EXPECT_NE(urlsafe[170], u'_');
  for (size_t i = 0; i < standard.size(); ++i) {
    const char16_t s = standard[i];
    const char16_t expect = s == u'+' ? u'*' : s == u'/' ? u'-' : s == u'=' ? u'_' : s;
    EXPECT_EQ(urlsafe[i], expect) << i;
  }
}

// Here nullopt means that the text is refused, while an empty Data means that it is accepted and
// holds no bytes.
struct DecodeCase {
  std::u16string text;
  std::optional<Data> bytes;
};

TEST(Base64Test, DecodesTheStandardAlphabet) {
  const DecodeCase cases[] = {
      {u"YWI=", Bytes("ab")},
      {u"YWI_", Bytes("ab")},
      {u"YWJj", Bytes("abc")},
      {u"YWI", std::nullopt},
      {u"YWJjZ", std::nullopt},
      {u"====", Data()},
      {u"QQ==", Data{0x41}},
      {u"QQ_=", Data{0x41}},
      {u"A===", Data()},
      {u"+/8=", Data{0xFB, 0xFF}},
      {u"*-8_", Data{0x00, 0x0F}},             // "*" and "-" are not decoded: they count as "A"
      {u"Y\u00E9I=", Data{0x60, 0x00, 0x08}},  // bytes beyond ASCII count as "A"; the count
                                               // is in characters, so "=" is not read
      {u"", Data()},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Base64::decode(c.text), c.bytes) << N(c.text);
  // A high surrogate without its partner has no UTF-8 form, so the conversion fails before any
  // decoding.
  EXPECT_FALSE(Base64::decode(std::u16string(u"YW\xD800=")));
}

TEST(Base64Test, DecodesWithACount) {
  EXPECT_EQ(Base64::decode("YWJjYWI=", 4), Bytes("abc")) << "reads no more than the count";
  EXPECT_FALSE(Base64::decode(nullptr, 4));
  EXPECT_FALSE(Base64::decode("YWJj", -4));
  EXPECT_EQ(Base64::decode("YWJj", 0), Data());
}

// Lengths 0 to 39 cover all three remainders modulo 3, hence no pad, one and two. Only the
// standard alphabet can make the round trip, because decode reads "*" and "-" as zero.
TEST(Base64Test, RoundTripsEveryLength) {
  for (size_t n = 0; n < 40; ++n) {
    Data bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(255 - i * 11);
    EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes) << n;
  }
}

struct WebCase {
  std::string input;
  int outputSize;
  int result;
  std::string written;  // what the buffer holds afterwards, up to the size
};

TEST(WebBase64EncodeTest, WritesNoMoreThanTheOutputSize) {
  const WebCase cases[] = {
      {"abc", 4, 4, "YWJj"},
      {"abc", 5, 4, "YWJj#"},  // room for the NUL only at o < size - 1
      {"abc", 6, 4, std::string("YWJj\0#", 6)},
      {"ab", 4, 4, "YWI_"},
      {"ab", 6, 4, std::string("YWI_\0#", 6)},
      {"ab", 3, 0, "###"},
      {"a", 4, 4, "YQ__"},
      {"abcd", 4, 0, "YWJj"},  // the first group, then no room for the rest
      {"abcd", 8, 8, "YWJjZA__"},
      {"\xFB\xFF", 4, 4, "*-8_"},
      {"", 4, 0, "####"},
  };
  for (const WebCase& c : cases) {
    // Four extra "#" lie beyond the size that the function is told, so a write past it shows up in
    // the last check.
    std::string out(static_cast<size_t>(c.outputSize) + 4, '#');
    const int r = WebBase64Encode(reinterpret_cast<const unsigned char*>(c.input.data()),
                                  static_cast<int>(c.input.size()), out.data(), c.outputSize);
    EXPECT_EQ(r, c.result) << c.input << " into " << c.outputSize;
    EXPECT_EQ(out.substr(0, c.written.size()), c.written) << c.input << " into " << c.outputSize;
    EXPECT_EQ(out.substr(static_cast<size_t>(c.outputSize)), "####") << "written past the size";
  }
  char out[8];
  EXPECT_EQ(WebBase64Encode(nullptr, 3, out, 8), 0);
  // A negative length skips the group loop and fails the check on the remainder, so the result is
  // 0.
  EXPECT_EQ(WebBase64Encode(reinterpret_cast<const unsigned char*>("abc"), -3, out, 8), 0);
}

TEST(WebBase64EncodeTest, CallableFromC) {
  const WebCase cases[] = {
      {"abc", 6, 4, std::string("YWJj\0#", 6)},
      {"\xFB\xFF", 4, 4, "*-8_"},
      {"ab", 3, 0, "###"},
  };
  for (const WebCase& c : cases) {
    // Unlike the test above, this buffer has exactly the stated size, so the whole of it is
    // compared, untouched "#" included. The C helper takes the length with strlen, so an input
    // here cannot contain a NUL.
    std::string out(static_cast<size_t>(c.outputSize), '#');
    EXPECT_EQ(WebBase64EncodeTextFromC(c.input.c_str(), out.data(), c.outputSize), c.result)
        << c.input;
    EXPECT_EQ(out, c.written) << c.input;
  }
}

}  // namespace
}  // namespace tastra
