#include "platform/inet/inet.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "answer_head.h"
#include "platform/openssl/library_context.h"

namespace inet {

namespace {

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

// Where the answer's body goes, up to its limit. An exception must not cross
// libcurl's C frames: running out of memory ends the transfer and is raised
// afterwards. A byte beyond the limit ends the transfer too, which is no
// failure: the body is then marked cut.
struct Body {
  std::string text;
  std::size_t limit = std::string::npos;
  bool cut = false;
  bool outOfMemory = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* sink) {
  Body& body = *static_cast<Body*>(sink);
  const std::size_t n = size * count;
  const std::size_t room = body.limit - body.text.size();
  try {
    body.text.append(data, std::min(n, room));
  } catch (const std::bad_alloc&) {
    body.outOfMemory = true;
    return 0;
  }
  if (n > room) {
    body.cut = true;
    return 0;
  }
  return n;
}

void Check(CURLcode code, const char* what) {
  if (code != CURLE_OK) throw Error(std::string(what) + ": " + curl_easy_strerror(code), code);
}

void CheckUrl(CURLUcode code) {
  if (code != CURLUE_OK) {
    throw Error(std::string("URL rejected: ") + curl_url_strerror(code), CURLE_URL_MALFORMAT);
  }
}

// The object as it goes on the request line: after a "/" of its own, byte
// for byte ("/../" and bytes beyond ASCII included), except what a request
// line cannot carry (control bytes, space, DEL) and "#", which would end the
// target at the peer: those are percent-escaped.
std::string RequestTarget(const std::string& object) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string target = object.empty() || object.front() != '/' ? "/" : "";
  target.reserve(target.size() + object.size());
  for (const char c : object) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7f || c == '#') {
      target += '%';
      target += kHex[byte >> 4];
      target += kHex[byte & 0xf];
    } else {
      target += c;
    }
  }
  return target;
}

// The URL of the connection's host and port. The host is first checked as a
// part of its own by libcurl's URL parser, so that no host that is empty, or
// that holds what a URL would read as something else, can name another host:
// such a request fails here, before anything is sent.
std::string Url(const Connection& connection, unsigned flags) {
  // An address with colons is an IPv6 literal and needs its brackets.
  const std::string& given = connection.host();
  const std::string host =
      given.find(':') != std::string::npos && given.front() != '[' ? "[" + given + "]" : given;
  const std::unique_ptr<CURLU, UrlDeleter> check(curl_url());
  if (!check) throw Error("Out of memory for the URL", CURLE_OUT_OF_MEMORY);
  CheckUrl(curl_url_set(check.get(), CURLUPART_HOST, host.c_str(), 0));
  std::string url = (flags & kFlagSecure) ? "https://" : "http://";
  url += host;
  // The port stays in the URL, so that a redirect elsewhere takes its own.
  if (connection.port() != 0) url += ":" + std::to_string(connection.port());
  return url + "/";
}

// What a file of authorities is known by: when any of it changes, the file
// is read again.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};

  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileIdentity Identify(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (!path.empty() && stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
  }
  return id;
}

// Gives each new connection the authorities read once.
CURLcode UseAuthorities(CURL*, void* sslContext, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

namespace {

std::unique_ptr<CURLSH, ShareDeleter> NewShare() {
  std::unique_ptr<CURLSH, ShareDeleter> share(curl_share_init());
  if (!share ||
      curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
    throw Error("Cannot share TLS sessions", CURLE_OUT_OF_MEMORY);
  }
  return share;
}

}  // namespace

struct TlsCache::State {
  std::unique_ptr<CURLSH, ShareDeleter> share;
  ossl::Ptr<X509_STORE> store;
  std::string caFile;
  std::string caPath;
  FileIdentity identity;
};

TlsCache::TlsCache() = default;
TlsCache::~TlsCache() = default;

void TlsCache::Clear() { state_.reset(); }

TlsCache::State& TlsCache::Ready(const std::string& caFile, const std::string& caPath) {
  if (!state_) {
    auto state = std::make_unique<State>();
    state->share.reset(curl_share_init());
    if (!state->share || curl_share_setopt(state->share.get(), CURLSHOPT_SHARE,
                                           CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
      throw Error("Cannot share TLS sessions", CURLE_OUT_OF_MEMORY);
    }
    state_ = std::move(state);
  }
  State& state = *state_;
  const FileIdentity identity = Identify(caFile);
  if (state.store && state.caFile == caFile && state.caPath == caPath &&
      state.identity == identity) {
    return state;
  }
  // Read as libcurl itself reads them for a connection of its own. Sessions
  // made under other authorities are not resumed under these.
  ossl::ErrorMark mark;
  ossl::Ptr<X509_STORE> store(X509_STORE_new());
  if (!store) throw Error("Out of memory for the trusted authorities", CURLE_OUT_OF_MEMORY);
  if (!caFile.empty() && X509_STORE_load_file(store.get(), caFile.c_str()) != 1) {
    throw Error("error setting certificate file: " + caFile, CURLE_SSL_CACERT_BADFILE);
  }
  if (!caPath.empty() && X509_STORE_load_path(store.get(), caPath.c_str()) != 1) {
    throw Error("error setting certificate path: " + caPath, CURLE_SSL_CACERT_BADFILE);
  }
  X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  if (state.store) state.share = NewShare();
  state.store = std::move(store);
  state.caFile = caFile;
  state.caPath = caPath;
  state.identity = identity;
  return state;
}

Request::Request(const Connection& connection, std::string verb, std::string object, unsigned flags)
    : connection_(connection),
      verb_(std::move(verb)),
      object_(std::move(object)),
      flags_(flags),
      status_(0),
      bodyLimit_(std::string::npos),
      bodyCut_(false),
      readPos_(0) {}

Request::~Request() = default;

namespace {

// The most redirects a request follows, so that a redirect loop ends.
constexpr int kMaxRedirects = 30;

// Where the request goes: the connection's host and port, with the object
// as the target of the first request line; redirects (when followed) go
// where the server points.
void SetTarget(CURL* h, const Connection& connection, unsigned flags, const std::string& object) {
  const std::string url = Url(connection, flags);
  Check(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), "setting the URL");
  // libcurl's URL parser would fold "/../", escape bytes beyond ASCII in the
  // path and drop what follows "#": the target is set apart from the URL.
  const std::string target = RequestTarget(object);
  Check(curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, target.c_str()), "setting the target");
  // The exchange is HTTP/1.1, also with a server that offers HTTP/2.
  Check(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)),
        "setting the HTTP version");
  const bool follow = (flags & kFlagFollowRedirects) != 0;
  Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR,
                         follow                  ? "http,https"
                         : (flags & kFlagSecure) ? "https"
                                                 : "http"),
        "restricting the protocol");
}

void SetBody(CURL* h, const std::string& verb, const std::string& body) {
  Check(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.c_str()), "setting the verb");
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()), "setting the body");
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())),
        "setting the body length");
  if (verb == "GET") Check(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L), "sending no body");
}

// The agent name and the header lines; the list must live until the request
// is done.
std::unique_ptr<curl_slist, ListDeleter> SetHeaders(CURL* h, const SessionOptions& options,
                                                    const std::string& extraHeaders) {
  if (!options.agent.empty()) {
    Check(curl_easy_setopt(h, CURLOPT_USERAGENT, options.agent.c_str()), "setting the agent");
  }
  // libcurl would add a form content type and an Expect header to a POST, and
  // an Accept line to every request, of its own accord; the peer gets none.
  std::vector<std::string> lines = {"Content-Type:", "Expect:", "Accept:"};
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
  return headers;
}

void SetProxy(CURL* h, const SessionOptions& options) {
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
}

// The file of trusted authorities SSL_CERT_FILE names, which OpenSSL-based
// programs follow and libcurl does not read by itself; null when it names
// none.
const char* CaFileSetting() {
  const char* setting = std::getenv("SSL_CERT_FILE");
  return setting != nullptr && *setting != '\0' ? setting : nullptr;
}

// The trusted authorities libcurl would read for the request: the file
// SSL_CERT_FILE names, else libcurl's own file; and libcurl's own folder.
struct Authorities {
  std::string file;
  std::string path;
};

Authorities AuthoritiesOf(CURL* h) {
  char* builtInFile = nullptr;
  char* builtInPath = nullptr;
  curl_easy_getinfo(h, CURLINFO_CAINFO, &builtInFile);
  curl_easy_getinfo(h, CURLINFO_CAPATH, &builtInPath);
  const char* setting = CaFileSetting();
  Authorities authorities;
  if (setting != nullptr) {
    authorities.file = setting;
  } else if (builtInFile != nullptr) {
    authorities.file = builtInFile;
  }
  if (builtInPath != nullptr) authorities.path = builtInPath;
  return authorities;
}

// The authorities from the cache when there is one, else as SSL_CERT_FILE
// names them, else as libcurl chooses.
void SetTrust(CURL* h, TlsCache::State* cached) {
  if (cached != nullptr) {
    Check(curl_easy_setopt(h, CURLOPT_SHARE, cached->share.get()), "sharing TLS sessions");
    Check(curl_easy_setopt(h, CURLOPT_CAINFO, nullptr), "leaving the authorities to the cache");
    Check(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr), "leaving the authorities to the cache");
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, UseAuthorities),
          "setting the trusted authorities");
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, cached->store.get()),
          "setting the trusted authorities");
    return;
  }
  const char* setting = CaFileSetting();
  if (setting != nullptr) {
    Check(curl_easy_setopt(h, CURLOPT_CAINFO, setting), "setting the trusted authorities");
  }
}

void SetTimeouts(CURL* h, const SessionOptions& options) {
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
}

// What is left of a whole time-out, given to each transfer in turn.
class WholeTimeout {
 public:
  explicit WholeTimeout(long ms)
      : bounded_(ms > 0), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}

  void Apply(CURL* h) const {
    if (!bounded_) return;
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                               end_ - std::chrono::steady_clock::now())
                               .count();
    // Never 0, which would lift the bound: with nothing left libcurl ends the
    // transfer at once, with its own time-out.
    Check(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1LL, left))),
          "setting the whole time-out");
  }

 private:
  bool bounded_;
  std::chrono::steady_clock::time_point end_;
};

// One exchange, tried again while no connection can be made, at most
// retries more times, within what is left of the whole time-out. Throws
// Error when it fails.
void PerformWithRetry(CURL* h, int retries, const WholeTimeout& whole, Body& answer,
                      AnswerHead& head, char* error) {
  CURLcode result = CURLE_OK;
  for (int attempt = 0; attempt <= retries; ++attempt) {
    answer.text.clear();
    answer.cut = false;
    head = AnswerHead();
    error[0] = '\0';
    whole.Apply(h);
    result = curl_easy_perform(h);
    if (result != CURLE_COULDNT_CONNECT) break;
  }
  if (answer.outOfMemory || head.outOfMemory) throw std::bad_alloc();
  // A header the layer refuses ended the transfer as a failed write.
  if (head.fault != nullptr) throw Error(head.fault, CURLE_WEIRD_SERVER_REPLY);
  if (answer.cut && result == CURLE_WRITE_ERROR) result = CURLE_OK;
  if (result != CURLE_OK) {
    throw Error(error[0] != '\0' ? error : curl_easy_strerror(result), result);
  }
  if (!head.ended) throw Error("transfer closed inside the answer's header", CURLE_PARTIAL_FILE);
}

// Where a redirect that is followed points; null when the answer is none.
const char* RedirectTarget(CURL* h, long status) {
  if (status != 300 && status != 301 && status != 302 && status != 303 && status != 307 &&
      status != 308) {
    return nullptr;
  }
  char* next = nullptr;
  Check(curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next), "reading the redirect");
  return next;
}

}  // namespace

void Request::Send(const std::string& body, const std::string& extraHeaders) {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw Error("Cannot make an HTTP request handle", CURLE_OUT_OF_MEMORY);
  CURL* h = curl.get();
  const SessionOptions& options = connection_.session().options();
  char error[CURL_ERROR_SIZE] = "";
  Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error), "setting the error buffer");
  Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), "setting no signals");

  SetTarget(h, connection_, flags_, object_);
  SetBody(h, verb_, body);
  const auto headers = SetHeaders(h, options, extraHeaders);
  SetProxy(h, options);
  TlsCache::State* cached = nullptr;
  if ((flags_ & kFlagSecure) && options.tls != nullptr) {
    // libcurl's own choice of authorities, which the cache reads once instead.
    const Authorities authorities = AuthoritiesOf(h);
    cached = &options.tls->Ready(authorities.file, authorities.path);
  }
  SetTrust(h, cached);
  SetTimeouts(h, options);

  Body answer;
  answer.limit = bodyLimit_;
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody), "setting the reader");
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer), "setting the reader");
  AnswerHead head;
  Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, TrackHead), "setting the header reader");
  Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &head), "setting the header reader");
  const WholeTimeout whole(options.wholeTimeoutMs);
  const bool follow = (flags_ & kFlagFollowRedirects) != 0;
  long status = 0;
  for (int redirects = 0;; ++redirects) {
    PerformWithRetry(h, options.connectRetries, whole, answer, head, error);
    Check(curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status), "reading the status");
    const char* next = follow ? RedirectTarget(h, status) : nullptr;
    if (next == nullptr) break;
    if (redirects == kMaxRedirects) {
      throw Error("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed",
                  CURLE_TOO_MANY_REDIRECTS);
    }
    // The same request at the place the server points to, its target as the
    // URL gives it.
    const std::string url = next;
    Check(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), "following the redirect");
    Check(curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, nullptr), "following the redirect");
  }
  status_ = status;
  answer_ = std::move(answer.text);
  bodyCut_ = answer.cut;
  readPos_ = 0;
}

std::size_t Request::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, answer_.size() - readPos_);
  std::memcpy(buffer, answer_.data() + readPos_, n);
  readPos_ += n;
  return n;
}

}  // namespace inet
