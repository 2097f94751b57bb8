/*
 * Checks the message table and how an agent's GetLastErr builds a message from it. The tests write
 * lastError directly through State, then ask for a code, so no server or logon is involved. The
 * result is the table text, followed by ": " and the detail when there is one, cut to 1023 bytes
 * in a buffer that the agent reuses.
 */
#include "status.h"

#include <cstring>
#include <ostream>
#include <string>

#include "agent.h"
#include "gtest/gtest.h"
#include "testing/agent_state.h"
#include "texts.h"

namespace melvane {
namespace {

TEST(ErrorMessagesTest, SlotsAreZeroFilled) {
  for (int code = 0; code < kStatusCount; ++code) {
    const size_t n = std::strlen(ErrorMessages[code]);
    // Starts at the terminator itself, so a text that filled its slot would not pass unnoticed.
    for (size_t i = n; i < kMessageSlotSize; ++i) EXPECT_EQ(ErrorMessages[code][i], '\0');
  }
  EXPECT_STREQ(ErrorMessages[0], "Success");
  EXPECT_STREQ(ErrorMessages[17], "Some unknown error");
}

struct LastErrCase {
  int code;
  std::string detail;
  std::string expected;
};

// gtest finds this by the argument's type, so it has to stay in the same namespace as LastErrCase.
void PrintTo(const LastErrCase& c, std::ostream* os) {
  *os << "code " << c.code << ", detail of " << c.detail.size() << " bytes";
}

class GetLastErrTest : public ::testing::TestWithParam<LastErrCase> {};

TEST_P(GetLastErrTest, JoinsTableTextAndDetail) {
  const LastErrCase& c = GetParam();
  CAgent agent;
  State(agent).lastError = c.detail;
  EXPECT_EQ(std::string(agent.GetLastErr(c.code)), c.expected);
  EXPECT_EQ(State(agent).lastError, c.detail) << "the detail is read, never cleared";
}

// Codes outside 0 to 17, here -1, 18 and 1000, take the text of 17. An empty detail adds no ": ".
INSTANTIATE_TEST_SUITE_P(
    Codes, GetLastErrTest,
    ::testing::Values(
        LastErrCase{0, "", "Success"}, LastErrCase{0, "older detail", "Success: older detail"},
        LastErrCase{4, "bad password", "Login failed: bad password"},
        LastErrCase{17, "", "Some unknown error"}, LastErrCase{-1, "", "Some unknown error"},
        LastErrCase{18, "x", "Some unknown error: x"}, LastErrCase{1000, "", "Some unknown error"},
        LastErrCase{8, "Can't recognize the returned flag",
                    "Can't get settled orders: Can't recognize the returned flag"}),
    [](const ::testing::TestParamInfo<LastErrCase>& info) {
      // gtest allows only letters, digits and underscores in these names, so -1 becomes "minus1";
      // the suffix keeps the two cases of code 0 apart.
      const int code = info.param.code;
      return (code < 0 ? "minus" + std::to_string(-code) : std::to_string(code)) +
             (info.param.detail.empty() ? "_no_detail" : "_detail");
    });

TEST(GetLastErrCutTest, LongDetailIsCutTo1023Bytes) {
  CAgent agent;
  State(agent).lastError.assign(2000, 'd');
  const std::string message = agent.GetLastErr(1);
  // 22 bytes of prefix and 2000 of detail make 2022, of which the first 1023 stay.
  ASSERT_EQ(message.size(), 1023u);
  EXPECT_EQ(message.substr(0, 22), "Communication failed: ");
  EXPECT_EQ(message.back(), 'd');
}

TEST(GetLastErrCutTest, CutMaySplitADoubleByteCharacter) {
  CAgent agent;
  // "Success: " is 9 bytes; 1014 more fill the buffer and the next GBK pair is split.
  State(agent).lastError.assign(1013, 'a');
  // 9 + 1013 = 1022, so only 0xbc, the first byte of this text, still fits.
  State(agent).lastError += texts::kPageSizeRange;
  const std::string message = agent.GetLastErr(0);
  ASSERT_EQ(message.size(), 1023u);
  EXPECT_EQ(static_cast<unsigned char>(message.back()), 0xbc);
}

TEST(GetLastErrBufferTest, SameBufferOverwrittenByNextCall) {
  CAgent agent;
  State(agent).lastError = "detail";
  const char* first = agent.GetLastErr(8);
  EXPECT_STREQ(first, "Can't get settled orders: detail");
  const char* second = agent.GetLastErr(11);
  // Compares the pointers, not the texts: a caller must copy a message before asking for the next.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Can't get unsettled orders: detail");
}

// Six characters of two bytes each and five ASCII ones make 17 bytes.
TEST(TextsTest, ChineseTextsAreGbkBytes) {
  const unsigned char expected[] = {0xbc, 0xc7, 0xc2, 0xbc, 0xca, 0xfd, 0xb7, 0xb6, 0xce,
                                    0xa7, 0xce, 0xaa, '1',  '-',  '5',  '0',  '0'};
  ASSERT_EQ(std::strlen(texts::kPageSizeRange), sizeof(expected));
  EXPECT_EQ(std::memcmp(texts::kPageSizeRange, expected, sizeof(expected)), 0);
}

}  // namespace
}  // namespace melvane
