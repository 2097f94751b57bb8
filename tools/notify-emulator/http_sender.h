// One HTTP or HTTPS GET of a merchant's page, on the project's HTTP layer.
#ifndef TOOLS_NOTIFY_EMULATOR_HTTP_SENDER_H_
#define TOOLS_NOTIFY_EMULATOR_HTTP_SENDER_H_

#include <cstddef>
#include <string>

namespace pellaro {

// The User-Agent line every request carries.
constexpr char kUserAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n";

// The most of a page that is kept; the rest is not received.
constexpr std::size_t kPageLimit = 1 << 20;

class CHttpSender {
 public:
  CHttpSender() = default;
  virtual ~CHttpSender() = default;

  // Sends a GET of "/" and object to host, on port 443 over HTTPS when secure
  // is set, else on port 80, directly (no proxy), following redirects also
  // between HTTP and HTTPS. Returns true with the page (GBK, each piece of
  // 1023 bytes cut at its first zero byte; a page beyond kPageLimit cut there
  // and followed by texts::kPageCut) in *text, or false with the error text
  // in *text. The time-outs are in milliseconds; besides them a send ends
  // after 30 seconds at the latest, as timed out.
  bool SendGet(const std::string& host, const std::string& object, std::string* text,
               long connectTimeoutMs, long sendTimeoutMs, long receiveTimeoutMs);

  int secure = 0;  // 1 for HTTPS
};

}  // namespace pellaro

#endif  // TOOLS_NOTIFY_EMULATOR_HTTP_SENDER_H_
