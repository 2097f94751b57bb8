#include "url_escape.h"

#include <string>

#include "gtest/gtest.h"

namespace melvane {
namespace {

struct EscapeCase {
  std::string in;
  std::string out;
};

class UrlEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeTest, EscapesTheTableAndNothingElse) {
  EXPECT_EQ(UrlEscape(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlEscapeTest,
    testing::Values(
        // The 17 characters of the table, each on its own.
        EscapeCase{" ", "%20"}, EscapeCase{"^", "%5E"}, EscapeCase{"&", "%26"},
        EscapeCase{"`", "%60"}, EscapeCase{"{", "%7B"}, EscapeCase{"}", "%7D"},
        EscapeCase{"|", "%7C"}, EscapeCase{"]", "%5D"}, EscapeCase{"[", "%5B"},
        EscapeCase{"\"", "%22"}, EscapeCase{"<", "%3C"}, EscapeCase{">", "%3E"},
        EscapeCase{"\\", "%5C"}, EscapeCase{"%", "%25"}, EscapeCase{"=", "%3D"},
        EscapeCase{":", "%3A"}, EscapeCase{"/", "%2F"},
        // Characters an ordinary URL encoder would touch but this one must not.
        EscapeCase{"+?#;,@!$'()*~.-_", "+?#;,@!$'()*~.-_"}, EscapeCase{"\t\r\n", "\t\r\n"},
        // GBK bytes pass through whole, lead and trail bytes alike.
        EscapeCase{"\xb6\xa9\xb5\xa5", "\xb6\xa9\xb5\xa5"}, EscapeCase{"", ""},
        // An escape in the input is escaped again, not taken for an escape.
        EscapeCase{"%20", "%2520"}, EscapeCase{"p 1&k=v/x%+y?", "p%201%26k%3Dv%2Fx%25+y?"},
        EscapeCase{"20261201:000100|{\"a\"}", "20261201%3A000100%7C%7B%22a%22%7D"}));

TEST(UrlEscapeTest, EmbeddedZeroByteIsKept) {
  const std::string in("a\0b", 3);
  EXPECT_EQ(UrlEscape(in), in);
}

}  // namespace
}  // namespace melvane
