/*
 * Checks the star Base64 encoder and decoder against fixed texts, at the edges of their buffers
 * and against each other. Output buffers are filled with a marker where a test must tell written
 * bytes from untouched ones. The tests share no state and can run in any order.
 */
#include "base64.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace melvane {
namespace {

using Bytes = std::string;  // bytes as a string, for readable tables

// The text of "\xfb\xef" shows the alphabet: its bits split into 62, 62 and 60, giving "**8=". The
// zero bytes need an explicit length, as the literal alone would end at the first one.
TEST(Base64EncodeTest, KnownTexts) {
  const struct {
    Bytes data;
    std::string text;
  } cases[] = {
      {"abc", "YWJj"}, {"\xfb\xef", "**8="},     {"\xfb\xef\xbe", "****"},           {"a", "YQ=="},
      {"ab", "YWI="},  {"\xff\xff\xff", "////"}, {Bytes("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const auto& c : cases) {
    char out[64];
    // With "#" behind the text, the string comparison holds only if the encoder wrote its
    // terminating zero.
    std::memset(out, '#', sizeof(out));
    const int n = Base64Encode(reinterpret_cast<const unsigned char*>(c.data.data()),
                               static_cast<int>(c.data.size()), out, sizeof(out));
    EXPECT_EQ(n, static_cast<int>(c.text.size())) << c.text;
    EXPECT_EQ(std::string(out), c.text);
  }
}

// Four bytes need 8 characters, so 7 is the largest size refused and 8 is enough even without room
// for a terminating zero.
TEST(Base64EncodeTest, NoInputOrTooLittleRoomGivesZero) {
  const unsigned char abcd[] = {'a', 'b', 'c', 'd'};
  char out[16];
  EXPECT_EQ(Base64Encode(nullptr, 3, out, sizeof(out)), 0);
  EXPECT_EQ(Base64Encode(abcd, 0, out, sizeof(out)), 0);
  EXPECT_EQ(Base64Encode(abcd, 4, out, 7), 0);
  EXPECT_EQ(Base64Encode(abcd, 4, out, 8), 8);
}

// The text takes 4 characters, and the zero is written when 4 < outSize - 1: not for 5, although
// one byte is free, but for 6.
TEST(Base64EncodeTest, TerminatorOnlyWhenItFitsBeforeTheLastByte) {
  const unsigned char a[] = {'a'};
  const struct {
    int outSize;
    bool terminated;
  } cases[] = {{5, false}, {6, true}};
  for (const auto& c : cases) {
    char out[8];
    std::memset(out, '#', sizeof(out));
    EXPECT_EQ(Base64Encode(a, 1, out, c.outSize), 4);
    EXPECT_EQ(out[4] == '\0', c.terminated) << c.outSize;
  }
}

TEST(Base64ValueTest, AlphabetAndEverythingElse) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*/";
  for (size_t i = 0; i < alphabet.size(); ++i) EXPECT_EQ(Base64Value(alphabet[i]), i);
  // The pad "=" counts as outside the alphabet and gives 65, not its index 64.
  for (char c : std::string("=+- \n\r\t.|\x80\xff")) EXPECT_EQ(Base64Value(c), 65u) << int(c);
  // Tested apart, since a zero inside the literal above would end the string.
  EXPECT_EQ(Base64Value('\0'), 65u);
}

// A tail of two characters needs both "=" signs, while a tail of three is taken with or without
// its "=". A malformed tail gives 0 for the whole text.
TEST(Base64DecodeTest, DecodeCases) {
  const struct {
    std::string text;
    Bytes data;  // empty: the decode gives 0
  } cases[] = {
      {"**8=", "\xfb\xef"},
      {"++8=", ""},  // "+" is skipped, leaving one character
      {"YWJj", "abc"},
      {"YWI", "ab"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"YQ=", ""},
      {"YQ", ""},
      {"YQ=x", ""},
      {"Y", ""},
      {"YW Jj", "abc"},
      {"YW\r\nJj", "abc"},
      {"YQ==YWJj", "a"},  // nothing after the first "=" is read
      {"YWJj=YWJj", "abc"},
      {"////", "\xff\xff\xff"},
      {"=", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    unsigned char out[64];
    const int n = Base64Decode(c.text.data(), static_cast<int>(c.text.size()), out, sizeof(out));
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.data) << c.text;
  }
}

TEST(Base64DecodeTest, ReadsNoMoreThanTheGivenLength) {
  unsigned char out[8];
  EXPECT_EQ(Base64Decode("YWJjYWJj", 4, out, sizeof(out)), 3);
  // The decoder must see both "=" within the length, so the group counts as malformed.
  EXPECT_EQ(Base64Decode("YQ==", 3, out, sizeof(out)), 0);  // the second "=" is past the length
  EXPECT_EQ(Base64Decode(nullptr, 4, out, sizeof(out)), 0);
}

// Groups are stored while written < outSize - 2. For 1024 the 341st group starts at 1020 < 1022
// and ends at 1023, where decoding stops, so the marker in the last byte survives.
TEST(Base64DecodeTest, StopsWhenTheBufferIsFullAndIgnoresTheRest) {
  // 2000 characters of groups: a 1024-byte buffer takes at most 1023 bytes.
  std::string text;
  for (int i = 0; i < 500; ++i) text += "YWJj";
  unsigned char out[1024 + 16];
  std::memset(out, 0x5a, sizeof(out));
  EXPECT_EQ(Base64Decode(text.data(), static_cast<int>(text.size()), out, 1024), 1023);
  EXPECT_EQ(out[1023], 0x5a);

  // Small buffers: a whole group is written while fewer than outSize - 2
  // bytes are out, and nothing past outSize.
  const struct {
    int outSize;
    int written;
  } cases[] = {{1, 0}, {2, 0}, {3, 3}, {4, 3}, {5, 3}, {6, 6}};
  // For a size of 5 the second group is refused, as 3 < 3 is false; for 6 it is stored, as 3 < 4,
  // and fills the buffer exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Decode("YWJjYWJjYWJj", 12, out, c.outSize), c.written) << c.outSize;
  }
}

TEST(Base64Test, RoundTripOfEveryByte) {
  unsigned char data[256];
  for (int i = 0; i < 256; ++i) data[i] = static_cast<unsigned char>(i);
  // The step of 37 leaves remainder 1 when divided by 3, so the lengths 1, 38, 75 and on go
  // through the three kinds of tail. The longest, 223, takes 300 characters.
  for (int length = 1; length <= 256; length += 37) {
    char text[400];
    const int n = Base64Encode(data, length, text, sizeof(text));
    unsigned char back[300];
    ASSERT_EQ(Base64Decode(text, n, back, sizeof(back)), length);
    EXPECT_EQ(std::memcmp(back, data, static_cast<size_t>(length)), 0);
  }
}

}  // namespace
}  // namespace melvane
