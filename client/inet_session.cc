/*
 * Posts one command to the payment server and collects the answer as text. The constructor only
 * stores the settings; PostCommand turns them into session options, sends the body, checks the
 * status and then reads the answer chunk by chunk. All sessions share g_readBuffer, so exchanges
 * must not overlap.
 */
#include "inet_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/inet/inet.h"
#include "texts.h"

namespace melvane {

char g_readBuffer[1024];

namespace {

constexpr char kAgentName[] = "Melvane";
constexpr long kOneHourMs = 3600000;
constexpr int kConnectRetries = 3;
constexpr std::size_t kErrorTextMax = 127;

// The port text's leading digits as a 16-bit port; 0 (the default port)
// when it starts with none.
std::uint16_t PortNumber(const std::string& port) {
  // Reading "443abc" gives 443. The value is cut to 16 bits at each digit, so "65979" also ends as
  // 443.
  std::uint16_t value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') break;
    value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
  }
  return value;
}

}  // namespace

// The cache is borrowed: it must outlive the session, which never frees it.
CInetSession::CInetSession(const std::string& proxy_, const std::string& port_, int useHttps_,
                           inet::TlsCache* tls)
    : proxy(proxy_), port(port_), useHttps(useHttps_), tls_(tls) {}

CInetSession::~CInetSession() = default;

int CInetSession::PostCommand(const std::string& server, const std::string& object,
                              const std::string& body, std::string& response) {
  inet::SessionOptions options;
  options.agent = kAgentName;
  // An empty proxy text does not force a direct connection: the environment's proxy settings then
  // apply.
  if (proxy.empty()) {
    options.access = inet::AccessType::kPreconfig;
  } else {
    options.access = inet::AccessType::kProxy;
    options.proxy = proxy;
  }
  options.connectTimeoutMs = kOneHourMs;
  options.sendTimeoutMs = kOneHourMs;
  options.receiveTimeoutMs = kOneHourMs;
  options.connectRetries = kConnectRetries;
  options.tls = tls_;

  try {
    inet::Session session(options);
    inet::Connection connection(session, server, PortNumber(port));
    inet::Request request(connection, "POST", object, useHttps ? inet::kFlagSecure : 0u);
    request.Send(body);
    const long status = request.StatusCode();
    if (status != 200) {
      char text[64];
      std::snprintf(text, sizeof(text), "Request Failured with code: %ld", status);
      response = text;
      return 0;
    }
    // Gathered apart from response, so a read that fails midway leaves an error text there, not
    // half an answer.
    std::string answer;
    for (;;) {
      // One byte less than the buffer holds, which leaves room for the terminator even after a
      // full read of 1023.
      const std::size_t n = request.Read(g_readBuffer, sizeof(g_readBuffer) - 1);
      if (n == 0) break;
      // Each chunk is taken as text: a zero byte ends what is kept of it.
      g_readBuffer[n] = '\0';
      // A chunk "Y\nab\0cd" adds only "Y\nab"; the next chunk is still appended.
      answer.append(g_readBuffer, std::strlen(g_readBuffer));
    }
    response = std::move(answer);
    return 1;
  } catch (const inet::Error& e) {
    response.assign(e.what(), std::min(std::strlen(e.what()), kErrorTextMax));
    return 0;
  } catch (const std::bad_alloc&) {
    response = texts::kOutOfMemory;
    return 0;
  }
}

}  // namespace melvane
