// Reading a request's head as the test support's listeners do.
#include "socket_io.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace sandbox {
namespace {

// A peer that sends pieces and then ends; a read takes no more of a piece
// than it asks for.
Receive Sending(std::vector<std::string> pieces) {
  auto left = std::make_shared<std::deque<std::string>>(pieces.begin(), pieces.end());
  return [left](char* buffer, std::size_t size) -> long {
    if (left->empty()) return 0;
    std::string& piece = left->front();
    const std::size_t n = piece.copy(buffer, size);
    piece.erase(0, n);
    if (piece.empty()) left->pop_front();
    return static_cast<long>(n);
  };
}

// A head is all up to its blank line, what followed kept apart; without a
// blank line within the bound, it is the bytes read up to the bound.
TEST(ReadHeadTest, HeadEndsAtItsBlankLineOrTheBound) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    bool read;
    std::string head;
    bool whole;
    std::string after;
  } cases[] = {
      {"in one read",
       {"GET / HTTP/1.1\r\nHost: a\r\n\r\n"},
       true,
       "GET / HTTP/1.1\r\nHost: a\r\n\r\n",
       true,
       ""},
      {"blank line split, bytes after it",
       {"CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r", "\n\x16\x03\x01"},
       true,
       "CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n",
       true,
       "\x16\x03\x01"},
      {"peer ends inside the head", {"GET / HTTP/1.1\r\n"}, false, "", false, ""},
      {"no blank line within the bound",
       {"GET /", std::string(kLongestHead, 'x')},
       true,
       "GET /" + std::string(kLongestHead - 5, 'x'),
       false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestHead read;
    ASSERT_EQ(ReadHead(Sending(c.pieces), &read), c.read);
    if (!c.read) continue;
    EXPECT_EQ(read.head.size(), c.head.size());
    EXPECT_EQ(read.head, c.head);
    EXPECT_EQ(read.whole, c.whole);
    EXPECT_EQ(read.after, c.after);
  }
}

}  // namespace
}  // namespace sandbox
