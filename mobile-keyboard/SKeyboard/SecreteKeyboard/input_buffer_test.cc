/*
 * Checks how InputBuffer keeps typed characters, as DES entries or as plain text, and how it gives
 * them back as text or as an encrypted result. Protected entries are compared with what the
 * openssl tool makes from the same bytes, so the buffer's own cipher code is not its only judge.
 * Results are opened with the tests' private key and compared with the expected password block.
 * The tests on the fixture hold a keychain scope while they run; the last test does without it and
 * runs only when its environment variable is set, because it expects DES to be missing.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/input_buffer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/testing/openssl_tool.h"

namespace tastra {
namespace {

using foundation::Data;
using test::Bytes;
using test::N;
using testing_support::Hex;
using testing_support::RunOpenssl;

// Single DES lives in OpenSSL's legacy provider. Naming one provider stops the default one from
// loading by itself, so both are named.
const std::vector<std::string> kDesCbc = {"-des-cbc",
                                          "-K",
                                          Hex(Bytes(TASTRA_DES_KEY)),
                                          "-iv",
                                          "0000000000000000",
                                          "-provider",
                                          "legacy",
                                          "-provider",
                                          "default"};

// The openssl tool's DES-CBC of the bytes under the buffer's key, zero IV.
std::optional<Data> OpensslDes(const Data& plain) {
  // Without -nopad the tool adds the block padding itself, so one to seven bytes come out as one
  // block of eight.
  std::vector<std::string> args = {"enc"};
  args.insert(args.end(), kDesCbc.begin(), kDesCbc.end());
  return RunOpenssl(args, plain);
}

// The padded plain block inside an entry, by the openssl tool.
std::optional<Data> OpensslBlockOf(const Data& entry) {
  // With -nopad the tool leaves the padding bytes in its output, where a test can compare them.
  std::vector<std::string> args = {"enc", "-d", "-nopad"};
  args.insert(args.end(), kDesCbc.begin(), kDesCbc.end());
  return RunOpenssl(args, entry);
}

// std::get throws when the entry holds plain text, so a wrongly kept character ends the test
// instead of passing unnoticed.
const Data& ProtectedData(const InputBuffer::Entry& e) { return std::get<Data>(e); }

// Stores keys; leaves the keychain as it found it.
class InputBufferTest : public testing::Test {
  test::KeychainScope keychain_;
};

TEST_F(InputBufferTest, ProtectedEntriesAreDesKnownAnswers) {
  struct Case {
    std::u16string character;
    std::string block;  // the padded plain block, as the entry must hold it
  };
  // Each padding byte holds the number of bytes added to fill eight: "a" is one byte and gets
  // seven 07, the pound sign is two and gets six 06, the euro sign is three and gets five 05.
  const Case cases[] = {
      {u"a", "\x61\x07\x07\x07\x07\x07\x07\x07"},
      {u"1", "\x31\x07\x07\x07\x07\x07\x07\x07"},
      {u"~", "\x7E\x07\x07\x07\x07\x07\x07\x07"},
      {u"\u00A3", "\xC2\xA3\x06\x06\x06\x06\x06\x06"},
      {u"\u20AC", "\xE2\x82\xAC\x05\x05\x05\x05\x05"},
      {u"\u2022", "\xE2\x80\xA2\x05\x05\x05\x05\x05"},
  };
  for (const Case& c : cases) {
    const std::optional<Data> entry = InputBuffer::desEncrytString(c.character);
    ASSERT_TRUE(entry) << N(c.character);
    ASSERT_EQ(entry->size(), 8u);
    const Data utf8 = Bytes(test::N(c.character));
    // The cipher bytes are compared first, then the block inside them, and last the buffer's own
    // way back to the character.
    EXPECT_EQ(entry, OpensslDes(utf8)) << N(c.character);
    EXPECT_EQ(OpensslBlockOf(*entry), Bytes(c.block)) << N(c.character);
    EXPECT_EQ(InputBuffer::desDecrytData(*entry), c.character);
  }
  EXPECT_FALSE(InputBuffer::desDecrytData(Data(8, 0x55))) << "padding that does not check out";
  EXPECT_FALSE(InputBuffer::desDecrytData(Data(5, 0x55))) << "not whole blocks";
  // Bytes that decrypt well but are no text.
  const std::optional<Data> notText = OpensslDes(Bytes("\xC0\xAF"));
  // C0 AF is an overlong form, which UTF-8 forbids. The tool pads it properly, so the refusal
  // below comes from the text conversion and not from the padding check.
  ASSERT_TRUE(notText);
  EXPECT_FALSE(InputBuffer::desDecrytData(*notText));
}

TEST_F(InputBufferTest, TypingWithProtectionKeepsNoPlainEntry) {
  InputBuffer buffer;
  EXPECT_FALSE(buffer.bNeedEncrypt()) << "plain after initialisation";
  buffer.setBNeedEncrypt(true);
  // "a" is typed first and last so that entries 0 and 3 can be compared below.
  for (const char16_t* c : {u"a", u"\u20AC", u"1", u"a"}) {
    EXPECT_TRUE(buffer.appendCharacter(c)) << N(c);
  }
  ASSERT_EQ(buffer.count(), 4u);
  for (const InputBuffer::Entry& e : buffer.arrayBuffer()) {
    ASSERT_TRUE(std::holds_alternative<Data>(e));
    EXPECT_EQ(ProtectedData(e).size(), 8u);
  }
  // The tool's answer is an optional: a failed run compares unequal to any entry, so it cannot
  // pass as a match.
  EXPECT_EQ(ProtectedData(buffer.arrayBuffer()[0]), OpensslDes(Bytes("a")));
  EXPECT_EQ(ProtectedData(buffer.arrayBuffer()[1]), OpensslDes(Bytes("\xE2\x82\xAC")));
  EXPECT_EQ(ProtectedData(buffer.arrayBuffer()[2]), OpensslDes(Bytes("1")));
  EXPECT_EQ(ProtectedData(buffer.arrayBuffer()[0]), ProtectedData(buffer.arrayBuffer()[3]))
      << "the key and the IV never change";
  EXPECT_EQ(buffer.plainTextWithArrayBuffer(), u"a\u20AC1a");
  EXPECT_EQ(buffer.plainTextWithArrayBuffer(), u"a\u20AC1a") << "reading keeps the entries";
}

TEST_F(InputBufferTest, WithoutProtectionEntriesAreTheCharacters) {
  InputBuffer buffer;
  buffer.appendCharacter(u"x");
  buffer.appendCharacter(u"\u00A5");
  ASSERT_EQ(buffer.count(), 2u);
  EXPECT_EQ(std::get<std::u16string>(buffer.arrayBuffer()[0]), u"x");
  EXPECT_EQ(std::get<std::u16string>(buffer.arrayBuffer()[1]), u"\u00A5");
  EXPECT_EQ(buffer.plainTextWithArrayBuffer(), u"x\u00A5");
}

TEST_F(InputBufferTest, EmptyBufferHasNoTextAtAll) {
  // Both modes must agree that no entries means no text, whether the buffer is new, emptied by
  // removals or cleared.
  for (const bool protect : {false, true}) {
    InputBuffer buffer;
    buffer.setBNeedEncrypt(protect);
    EXPECT_EQ(buffer.plainTextWithArrayBuffer(), std::nullopt);
    buffer.appendCharacter(u"q");
    buffer.appendCharacter(u"r");
    buffer.removeLastEntry();
    EXPECT_EQ(buffer.plainTextWithArrayBuffer(), u"q");
    buffer.removeLastEntry();
    buffer.removeLastEntry();  // nothing left to remove
    EXPECT_EQ(buffer.plainTextWithArrayBuffer(), std::nullopt);
    buffer.setArrayBufferWithString(u"abc");
    buffer.clearInputBuffer();
    EXPECT_EQ(buffer.count(), 0u);
    EXPECT_EQ(buffer.plainTextWithArrayBuffer(), std::nullopt) << "not the empty text";
  }
}

TEST_F(InputBufferTest, SetArrayBufferWithStringReplacesWithoutLimit) {
  struct Case {
    bool protect;
    uint64_t maxLength;
    std::u16string before;
    std::u16string text;
    size_t count;
  };
  // The first two rows put three characters into a buffer limited to two, and a limit of 0 does
  // not stop them either. The old "xy" must be gone: the count is 3, not 5. Entries are made per
  // UTF-16 unit, so "a", the two halves of U+1F600 and "b" make 4.
  const Case cases[] = {
      {true, 2, u"xy", u"abc", 3},
      {false, 2, u"xy", u"abc", 3},
      {true, 0, u"", u"abc", 3},
      {true, 5, u"xy", u"", 0},
      {false, 5, u"xy", u"", 0},
      // A character outside the Basic Multilingual Plane: two entries.
      {true, 9, u"", u"a\U0001F600b", 4},
      {false, 9, u"", u"a\U0001F600b", 4},
  };
  for (const Case& c : cases) {
    InputBuffer buffer;
    buffer.setBNeedEncrypt(c.protect);
    buffer.setTextMaxLength(c.maxLength);
    buffer.setArrayBufferWithString(c.before);
    buffer.setArrayBufferWithString(c.text);
    ASSERT_EQ(buffer.count(), c.count) << N(c.text);
    if (c.count == 0) {
      EXPECT_EQ(buffer.plainTextWithArrayBuffer(), std::nullopt);
      continue;
    }
    // Reading must join the two halves of a split character again, or the text would differ from
    // what was set.
    EXPECT_EQ(buffer.plainTextWithArrayBuffer(), c.text);
    for (size_t i = 0; i < c.count; ++i) {
      if (c.protect) {
        // Equal input gives equal cipher bytes, so encrypting the same single unit again must
        // reproduce the entry.
        EXPECT_EQ(ProtectedData(buffer.arrayBuffer()[i]),
                  InputBuffer::desEncrytString(c.text.substr(i, 1)));
      } else {
        EXPECT_EQ(std::get<std::u16string>(buffer.arrayBuffer()[i]), c.text.substr(i, 1));
      }
    }
  }
}

// A lone half is not valid UTF-8 text, yet it must survive storage because the buffer splits such
// characters. D83D in bits is 1101 100000 111101, which behind the lead and continuation marks
// gives ED A0 BD.
TEST_F(InputBufferTest, HalvesOfACharacterAreProtectedInTheirGeneralisedForm) {
  // U+1F600 is D83D DE00; each half is kept as its three generalised UTF-8
  // bytes, which the openssl tool encrypts to the same entry.
  EXPECT_EQ(InputBuffer::desEncrytString(std::u16string(1, u'\xD83D')),
            OpensslDes(Bytes("\xED\xA0\xBD")));
  EXPECT_EQ(InputBuffer::desEncrytString(std::u16string(1, u'\xDE00')),
            OpensslDes(Bytes("\xED\xB8\x80")));
  EXPECT_EQ(InputBuffer::desDecrytData(*OpensslDes(Bytes("\xED\xB8\x80"))),
            std::u16string(1, u'\xDE00'));
  // Only a text of a single unit may be an unpaired half; here the half follows an "a", so there
  // is no entry.
  EXPECT_FALSE(InputBuffer::desEncrytString(u"a\xDE00")) << "a longer text must be well formed";
}

TEST_F(InputBufferTest, CharacterKeysStopAtTheLengthLimit) {
  struct Case {
    uint64_t maxLength;
    int keys;
    size_t count;
  };
  // With a limit of 3 the fourth key is refused and the first three stay; with a limit of 0 even
  // the first key is refused.
  const Case cases[] = {{3, 4, 3}, {3, 3, 3}, {0, 2, 0}, {1, 1, 1}, {UINT64_MAX, 20, 20}};
  for (const Case& c : cases) {
    InputBuffer buffer;
    buffer.setBNeedEncrypt(true);
    buffer.setTextMaxLength(c.maxLength);
    int accepted = 0;
    // Counts the keys reported as taken, so the return value is checked against the entries really
    // stored.
    for (int i = 0; i < c.keys; ++i) accepted += buffer.appendCharacter(u"7") ? 1 : 0;
    EXPECT_EQ(buffer.count(), c.count) << c.maxLength;
    EXPECT_EQ(static_cast<size_t>(accepted), c.count);
  }
  InputBuffer buffer;
  EXPECT_EQ(buffer.textMaxLength(), UINT64_MAX) << "no limit after initialisation";
  // The limit is at its maximum here, so these refusals come from the argument not being exactly
  // one character.
  EXPECT_FALSE(buffer.appendCharacter(u"")) << "no character";
  EXPECT_FALSE(buffer.appendCharacter(u"ab")) << "two characters";
  EXPECT_EQ(buffer.count(), 0u);
}

// The password block of a result, decrypted with the tests' private key.
std::optional<std::string> BlockOf(const std::u16string& result) {
  // A result that cannot be decrypted stays absent and so fails the comparison with the expected
  // block.
  const std::optional<Data> block = test::DecryptResultWithTestKey(result);
  if (!block) return std::nullopt;
  return std::string(block->begin(), block->end());
}

// Characters 0 to 20 of the client number are left out; a number shorter than 21 would make substr
// throw.
const std::string kClientSuffix = std::string(TASTRA_CLIENT_NO).substr(21);

TEST_F(InputBufferTest, ResultIsThePasswordBlockWithTheBuiltInClientNumber) {
  struct Case {
    std::u16string typed;  // empty: nothing typed
    std::string block;
  };
  // The typed text follows a fixed prefix, which stands alone when nothing was typed. In the
  // second row "1" is a literal of its own, as \xAC1 would be read as one escape. The last row is
  // the longest text that fits: one more character makes the 118 bytes that fail in the next test.
  const Case cases[] = {
      {u"", "AAA" + kClientSuffix},
      {u"a\u20AC1", "AAA" + kClientSuffix + "a\xE2\x82\xAC" + "1"},
      {std::u16string(109, u'p'), "AAA" + kClientSuffix + std::string(109, 'p')},
  };
  for (const Case& c : cases) {
    InputBuffer buffer;
    buffer.setBNeedEncrypt(true);
    buffer.setArrayBufferWithString(c.typed);
    const std::optional<std::u16string> first = buffer.encrytResult();
    ASSERT_TRUE(first);
    // The length is the same for every row, so it does not depend on how much was typed.
    EXPECT_EQ(first->size(), 172u);
    EXPECT_EQ(BlockOf(*first), c.block);
    // Every read encrypts anew; the padding is random.
    const std::optional<std::u16string> second = buffer.encrytResult();
    EXPECT_NE(first, second);
    EXPECT_EQ(BlockOf(*second), c.block);
  }
}

TEST_F(InputBufferTest, ResultErrorIsAlwaysAbsent) {
  const Data cases[] = {Bytes("abc"), Bytes(std::string(110, 'p'))};
  for (const Data& typed : cases) {
    InputBuffer buffer;
    buffer.setBNeedEncrypt(true);
    // The bytes are all ASCII, so widening each to one unit gives the same text.
    buffer.setArrayBufferWithString(std::u16string(typed.begin(), typed.end()));
    // The error starts out filled, which shows that the call clears it rather than leaving it
    // untouched.
    std::optional<foundation::Error> error = foundation::Error{u"Old", 1, u"left over"};
    const std::optional<std::u16string> result = buffer.encrytResult(&error);
    EXPECT_EQ(error, std::nullopt);
    ASSERT_TRUE(result);
    // A block of 118 bytes cannot be encrypted: the empty text, no error.
    EXPECT_EQ(result->empty(), typed.size() == 110);
  }
}

// Run with OpenSSL's legacy provider out of reach: single DES is not
// available, so protection fails, and nothing is kept in plain form instead.
TEST(InputBufferWithoutLegacyProvider, ProtectionFailsClosed) {
  if (std::getenv("TASTRA_TEST_NO_LEGACY_PROVIDER") == nullptr) {
    GTEST_SKIP() << "run by its own test with the legacy provider out of reach";
  }
  // Both ways in are tried, by key and by whole text; the second is judged by the count, which
  // must stay 0.
  InputBuffer buffer;
  buffer.setBNeedEncrypt(true);
  EXPECT_FALSE(InputBuffer::desEncrytString(u"a"));
  EXPECT_FALSE(buffer.appendCharacter(u"a"));
  buffer.setArrayBufferWithString(u"abc");
  EXPECT_EQ(buffer.count(), 0u);
  EXPECT_EQ(buffer.plainTextWithArrayBuffer(), std::nullopt);
  // The same buffer takes the character once protection is off, so the refusals above came from
  // the cipher alone.
  buffer.setBNeedEncrypt(false);
  EXPECT_TRUE(buffer.appendCharacter(u"a")) << "plain entries need no cipher";
}

}  // namespace
}  // namespace tastra
