#include "platform/inet/inet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace inet {

namespace {

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t CollectBody(char* data, size_t size, size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(data, size * count);
  return size * count;
}

std::string Url(const Connection& connection, unsigned flags, const std::string& object) {
  std::string url = (flags & kFlagSecure) ? "https://" : "http://";
  // An address with colons is an IPv6 literal and needs its brackets.
  const std::string& host = connection.host();
  if (host.find(':') != std::string::npos && host.front() != '[') {
    url += "[" + host + "]";
  } else {
    url += host;
  }
  // The port stays in the URL, so that a redirect elsewhere takes its own.
  if (connection.port() != 0) url += ":" + std::to_string(connection.port());
  if (object.empty() || object.front() != '/') url += '/';
  url += object;
  return url;
}

void Check(CURLcode code, const char* what) {
  if (code != CURLE_OK) throw Error(std::string(what) + ": " + curl_easy_strerror(code), code);
}

}  // namespace

Request::Request(const Connection& connection, std::string verb, std::string object, unsigned flags)
    : connection_(connection),
      verb_(std::move(verb)),
      object_(std::move(object)),
      flags_(flags),
      status_(0),
      readPos_(0) {}

Request::~Request() = default;

void Request::Send(const std::string& body, const std::string& extraHeaders) {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw Error("Cannot make an HTTP request handle", CURLE_OUT_OF_MEMORY);
  CURL* h = curl.get();
  const SessionOptions& options = connection_.session().options();
  char error[CURL_ERROR_SIZE] = "";

  Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error), "setting the error buffer");
  Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), "setting no signals");
  Check(curl_easy_setopt(h, CURLOPT_URL, Url(connection_, flags_, object_).c_str()),
        "setting the URL");
  const bool follow = (flags_ & kFlagFollowRedirects) != 0;
  Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR,
                         follow                   ? "http,https"
                         : (flags_ & kFlagSecure) ? "https"
                                                  : "http"),
        "restricting the protocol");
  if (follow) {
    Check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L), "following redirects");
    Check(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "following redirects");
    // A bound, so that a redirect loop ends.
    Check(curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L), "bounding redirects");
  }
  Check(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb_.c_str()), "setting the verb");
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()), "setting the body");
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())),
        "setting the body length");
  if (verb_ == "GET") Check(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L), "sending no body");
  if (!options.agent.empty()) {
    Check(curl_easy_setopt(h, CURLOPT_USERAGENT, options.agent.c_str()), "setting the agent");
  }

  // libcurl would add a form content type and an Expect header to a POST of
  // its own accord; the peer gets neither.
  std::vector<std::string> lines = {"Content-Type:", "Expect:"};
  for (std::size_t start = 0, end = 0; start < extraHeaders.size(); start = end + 2) {
    end = std::min(extraHeaders.find("\r\n", start), extraHeaders.size());
    if (end > start) lines.push_back(extraHeaders.substr(start, end - start));
  }
  curl_slist* raw = nullptr;
  for (const std::string& header : lines) {
    curl_slist* next = curl_slist_append(raw, header.c_str());
    if (next == nullptr) {
      curl_slist_free_all(raw);
      throw Error("Out of memory for the request headers", CURLE_OUT_OF_MEMORY);
    }
    raw = next;
  }
  std::unique_ptr<curl_slist, ListDeleter> headers(raw);
  Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()), "setting the headers");

  switch (options.access) {
    case AccessType::kDirect:
      Check(curl_easy_setopt(h, CURLOPT_PROXY, ""), "switching the proxy off");
      break;
    case AccessType::kPreconfig:
      break;  // libcurl reads the proxy environment variables itself
    case AccessType::kProxy:
      Check(curl_easy_setopt(h, CURLOPT_PROXY, options.proxy.c_str()), "setting the proxy");
      Check(curl_easy_setopt(h, CURLOPT_NOPROXY, ""), "clearing the bypass list");
      break;
  }

  // OpenSSL-based programs let SSL_CERT_FILE name the trusted authorities;
  // libcurl does not read it by itself.
  const char* caFile = std::getenv("SSL_CERT_FILE");
  if (caFile != nullptr && *caFile != '\0') {
    Check(curl_easy_setopt(h, CURLOPT_CAINFO, caFile), "setting the trusted authorities");
  }

  if (options.connectTimeoutMs > 0) {
    Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs),
          "setting the connect time-out");
  }
  // libcurl has no per-direction idle time-out; a transfer that moves no byte
  // for the longer of the two is given up.
  const long idleMs = std::max(options.sendTimeoutMs, options.receiveTimeoutMs);
  if (idleMs > 0) {
    Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L), "setting the idle limit");
    Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, idleMs / 1000)),
          "setting the idle time");
  }

  std::string answer;
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody), "setting the reader");
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer), "setting the reader");

  CURLcode result = CURLE_OK;
  for (int attempt = 0; attempt <= options.connectRetries; ++attempt) {
    answer.clear();
    error[0] = '\0';
    result = curl_easy_perform(h);
    if (result != CURLE_COULDNT_CONNECT) break;
  }
  if (result != CURLE_OK) {
    throw Error(error[0] != '\0' ? error : curl_easy_strerror(result), result);
  }
  long status = 0;
  Check(curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status), "reading the status");
  status_ = status;
  answer_ = std::move(answer);
  readPos_ = 0;
}

std::size_t Request::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, answer_.size() - readPos_);
  std::memcpy(buffer, answer_.data() + readPos_, n);
  readPos_ += n;
  return n;
}

}  // namespace inet
