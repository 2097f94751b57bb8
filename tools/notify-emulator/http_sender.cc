#include "http_sender.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/inet/inet.h"
#include "texts.h"

namespace pellaro {

namespace {

constexpr char kAgentName[] = "Pellaro";
constexpr int kConnectRetries = 1;
// A notification's answer is small: a send still going after this long, its
// answer trickling in a byte now and then, is given up as timed out.
constexpr long kWholeTimeoutMs = 30000;
constexpr std::size_t kPiece = 1023;
constexpr std::size_t kErrorTextMax = 127;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(text.size() - 1);
  return text;
}

}  // namespace

bool CHttpSender::SendGet(const std::string& host, const std::string& object, std::string* text,
                          long connectTimeoutMs, long sendTimeoutMs, long receiveTimeoutMs) {
  inet::SessionOptions options;
  options.agent = kAgentName;
  options.access = inet::AccessType::kDirect;
  options.connectTimeoutMs = connectTimeoutMs;
  options.sendTimeoutMs = sendTimeoutMs;
  options.receiveTimeoutMs = receiveTimeoutMs;
  options.wholeTimeoutMs = kWholeTimeoutMs;
  options.connectRetries = kConnectRetries;
  const std::uint16_t port = secure ? 443 : 80;
  const unsigned flags = inet::kFlagFollowRedirects | (secure ? inet::kFlagSecure : 0u);

  try {
    inet::Session session(options);
    inet::Connection connection(session, host, port);
    inet::Request request(connection, "GET", "/" + object, flags);
    // A page beyond the limit is cut there, which also ends one that never
    // ends: the send and the page field stay bounded.
    request.LimitBody(kPageLimit);
    request.Send("", kUserAgentLine);
    const long status = request.StatusCode();
    if (status != 200) {
      *text = Format(texts::kStatusError, static_cast<int>(status));
      return false;
    }
    std::string page;
    char piece[kPiece + 1];
    for (std::size_t n; (n = request.Read(piece, kPiece)) > 0;) {
      // Each piece is taken as text: a zero byte ends what is kept of it.
      piece[n] = '\0';
      page.append(piece, std::strlen(piece));
    }
    if (request.BodyCut()) page += texts::kPageCut;
    *text = std::move(page);
    return true;
  } catch (const inet::Error& e) {
    const std::string message(e.what(), std::min(std::strlen(e.what()), kErrorTextMax));
    *text = Format(texts::kException, message.c_str(), e.number());
    return false;
  }
}

}  // namespace pellaro
