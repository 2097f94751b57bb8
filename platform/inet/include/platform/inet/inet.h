// HTTP and HTTPS on libcurl: sessions, connections, requests, and the
// exception that reports a failed step.
// One Session holds the agent name, the proxy choice and the time-outs; a
// Connection names a host and port under it; a Request is one exchange on it.
#ifndef PLATFORM_INET_INET_H_
#define PLATFORM_INET_INET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace inet {

// Raised by the layer for every failed step; carries the layer's message and
// its error number (a libcurl result code).
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, int number) : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

enum class AccessType {
  kDirect,     // no proxy at all
  kPreconfig,  // the system's settings: the usual proxy environment variables
  kProxy,      // the named proxy, for every host
};

// What the requests of a process may share: the trusted authorities, read
// once (and again when their setting changes: SSL_CERT_FILE, or the system's
// bundle when it is unset), and the TLS sessions of earlier connections, so
// that a later connection to the same host and port resumes its handshake
// instead of making a full one. Every request still opens and closes a
// connection of its own, and certificates and host names are still checked
// whenever a handshake is made; sessions made under other authorities are
// forgotten when the authorities are read again. Not for requests on several
// threads at once.
class TlsCache {
 public:
  TlsCache();
  ~TlsCache();

  TlsCache(const TlsCache&) = delete;
  TlsCache& operator=(const TlsCache&) = delete;

  // Forgets the authorities and the sessions.
  void Clear();

  struct State;

 private:
  friend class Request;
  // Made on first use; the authorities read again when caFile (or caPath) is
  // another or the file has changed. Throws Error when they cannot be read.
  State& Ready(const std::string& caFile, const std::string& caPath);

  std::unique_ptr<State> state_;
};

struct SessionOptions {
  std::string agent;  // sent as the User-Agent
  AccessType access = AccessType::kPreconfig;
  std::string proxy;          // used with AccessType::kProxy
  long connectTimeoutMs = 0;  // 0: libcurl's default
  long sendTimeoutMs = 0;     // longest wait for the peer to take data
  long receiveTimeoutMs = 0;  // longest wait for the peer to send data
  // Longest one Send may take as a whole, redirects included, so that an
  // answer trickling in a byte now and then, which the waits above never
  // notice, ends too. 0: no bound.
  long wholeTimeoutMs = 0;
  int connectRetries = 0;   // further attempts when no connection can be made
  TlsCache* tls = nullptr;  // shared with other requests; null: each request on its own
};

class Session {
 public:
  explicit Session(SessionOptions options) : options_(std::move(options)) {}
  const SessionOptions& options() const { return options_; }

 private:
  SessionOptions options_;
};

class Connection {
 public:
  // Port 0 is the scheme's default port.
  Connection(const Session& session, std::string host, std::uint16_t port)
      : session_(session), host_(std::move(host)), port_(port) {}

  const Session& session() const { return session_; }
  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

 private:
  const Session& session_;
  std::string host_;
  std::uint16_t port_;
};

// Request flags.
constexpr unsigned kFlagSecure = 1;  // HTTPS, with the certificate and host name checked
// Redirects followed, also between HTTP and HTTPS (each hop checked as above).
constexpr unsigned kFlagFollowRedirects = 2;

class Request {
 public:
  // object is the path and query on the server, with or without its leading "/".
  Request(const Connection& connection, std::string verb, std::string object, unsigned flags);
  ~Request();

  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Sends the request as HTTP/1.1 with body as its content (a GET has none)
  // and receives the answer. The object goes on the request line byte for
  // byte ("/../" included), except control bytes, space, "#" and DEL, which
  // are percent-escaped. Adds no header of its own beyond those HTTP requires
  // (host, length, the agent name; no Accept line); extraHeaders holds
  // further lines, each ended by "\r\n", which replace the layer's own of
  // the same name. An answer whose header the peer cuts off before its blank
  // line is no answer: it fails like one whose body is cut off. So does one
  // whose status line is not HTTP's ("HTTP/", a version and a three-digit
  // code; "http/1.1 500" is none) or which holds a further line that starts
  // with "HTTP/", one whose Content-Length lines give two different lengths
  // or a length that is not 1 to 18 digits, and one that gives both a
  // Content-Length and a Transfer-Encoding, each with number 8
  // (CURLE_WEIRD_SERVER_REPLY).
  // Throws Error.
  void Send(const std::string& body, const std::string& extraHeaders = std::string());

  // Keeps at most bytes of the answer's body: the transfer ends at the first
  // byte beyond them, and BodyCut() says so. Unlimited unless set.
  void LimitBody(std::size_t bytes) { bodyLimit_ = bytes; }

  // HTTP status code of the answer; valid after Send().
  long StatusCode() const { return status_; }

  // Whether the answer's body went on beyond the limit; valid after Send().
  bool BodyCut() const { return bodyCut_; }

  // Copies up to size bytes of the answer's body, in order; 0 at its end.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  const Connection& connection_;
  std::string verb_;
  std::string object_;
  unsigned flags_;
  long status_;
  std::size_t bodyLimit_;
  bool bodyCut_;
  std::string answer_;
  std::size_t readPos_;
};

}  // namespace inet

#endif  // PLATFORM_INET_INET_H_
