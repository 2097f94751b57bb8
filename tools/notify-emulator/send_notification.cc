/*
 * Splits a typed URL into scheme, host and object, sends one GET through CHttpSender and turns the
 * way it ends into the pair of texts for the two fields. The checks run in order, scheme length,
 * scheme name, then port, and the first to fail decides the text; nothing is sent before all have
 * passed.
 */
#include "send_notification.h"

#include <string>

#include "http_sender.h"
#include "texts.h"

namespace pellaro {

namespace {

constexpr long kTimeoutMs = 3000;
// A scheme shorter than this is no URL at all.
constexpr std::size_t kShortestScheme = 4;

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

SendOutcome Send(const std::string& url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string::npos || separator < kShortestScheme) return {texts::kUrlError, ""};
  const std::string scheme = UpperAscii(url.substr(0, separator));
  const std::string rest = url.substr(separator + 3);
  const std::size_t slash = rest.find('/');
  const std::string host = rest.substr(0, slash);
  const std::string object = slash == std::string::npos ? "" : rest.substr(slash + 1);

  CHttpSender sender;
  if (scheme == "HTTPS") {
    sender.secure = 1;
  } else if (scheme != "HTTP") {
    return {texts::kProtocolError, ""};
  }
  if (host.find(':') != std::string::npos) return {texts::kPortError, ""};

  std::string text;
  if (sender.SendGet(host, object, &text, kTimeoutMs, kTimeoutMs, kTimeoutMs)) {
    return {texts::kSent, text};
  }
  std::string failed = texts::kSendFailed;
  // The text must hold "%s": without it find gives npos, replace throws, and the unknown error is
  // reported instead.
  failed.replace(failed.find("%s"), 2, text);
  return {failed, ""};
}

}  // namespace

SendOutcome SendNotification(const std::string& url) {
  try {
    return Send(url);
  } catch (...) {
    // Anything else that goes wrong while sending, running out of memory say.
    return {texts::kUnknownError, ""};
  }
}

}  // namespace pellaro
