#include "platform/inet/inet.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

// Where the answer's body goes. An exception must not cross libcurl's C
// frames: running out of memory ends the transfer and is raised afterwards.
struct Body {
  std::string text;
  bool outOfMemory = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* sink) {
  Body& body = *static_cast<Body*>(sink);
  try {
    body.text.append(data, size * count);
  } catch (const std::bad_alloc&) {
    body.outOfMemory = true;
    return 0;
  }
  return size * count;
}

void Check(CURLcode code, const char* what) {
  if (code != CURLE_OK) throw Error(std::string(what) + ": " + curl_easy_strerror(code), code);
}

void CheckUrl(CURLUcode code) {
  if (code != CURLUE_OK) {
    throw Error(std::string("URL rejected: ") + curl_url_strerror(code), CURLE_URL_MALFORMAT);
  }
}

// The request's URL. Its host is first checked as a part of its own by
// libcurl's URL parser, so that no host that is empty, or that holds what a
// URL would read as something else, can name another host: such a request
// fails here, before anything is sent. The rest goes in as given.
std::string Url(const Connection& connection, unsigned flags, const std::string& object) {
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
  if (object.empty() || object.front() != '/') url += '/';
  url += object;
  return url;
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
      readPos_(0) {}

Request::~Request() = default;

void Request::Send(const std::string& body, const std::string& extraHeaders) {
  const std::string url = Url(connection_, flags_, object_);
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw Error("Cannot make an HTTP request handle", CURLE_OUT_OF_MEMORY);
  CURL* h = curl.get();
  const SessionOptions& options = connection_.session().options();
  char error[CURL_ERROR_SIZE] = "";

  Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error), "setting the error buffer");
  Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), "setting no signals");
  Check(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), "setting the URL");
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
  const char* caFileSetting = std::getenv("SSL_CERT_FILE");
  const bool caFileGiven = caFileSetting != nullptr && *caFileSetting != '\0';
  if ((flags_ & kFlagSecure) && options.tls != nullptr) {
    // libcurl's own choice of authorities, which the cache reads once instead.
    char* builtInFile = nullptr;
    char* builtInPath = nullptr;
    curl_easy_getinfo(h, CURLINFO_CAINFO, &builtInFile);
    curl_easy_getinfo(h, CURLINFO_CAPATH, &builtInPath);
    TlsCache::State& tls = options.tls->Ready(
        caFileGiven ? caFileSetting : (builtInFile != nullptr ? builtInFile : ""),
        builtInPath != nullptr ? builtInPath : "");
    Check(curl_easy_setopt(h, CURLOPT_SHARE, tls.share.get()), "sharing TLS sessions");
    Check(curl_easy_setopt(h, CURLOPT_CAINFO, nullptr), "leaving the authorities to the cache");
    Check(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr), "leaving the authorities to the cache");
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, UseAuthorities),
          "setting the trusted authorities");
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, tls.store.get()),
          "setting the trusted authorities");
  } else if (caFileGiven) {
    Check(curl_easy_setopt(h, CURLOPT_CAINFO, caFileSetting), "setting the trusted authorities");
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

  Body answer;
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody), "setting the reader");
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer), "setting the reader");

  CURLcode result = CURLE_OK;
  for (int attempt = 0; attempt <= options.connectRetries; ++attempt) {
    answer.text.clear();
    error[0] = '\0';
    result = curl_easy_perform(h);
    if (result != CURLE_COULDNT_CONNECT) break;
  }
  if (answer.outOfMemory) throw std::bad_alloc();
  if (result != CURLE_OK) {
    throw Error(error[0] != '\0' ? error : curl_easy_strerror(result), result);
  }
  long status = 0;
  Check(curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status), "reading the status");
  status_ = status;
  answer_ = std::move(answer.text);
  readPos_ = 0;
}

std::size_t Request::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, answer_.size() - readPos_);
  std::memcpy(buffer, answer_.data() + readPos_, n);
  readPos_ += n;
  return n;
}

}  // namespace inet
