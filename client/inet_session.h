// CInetSession: one command's exchange with the payment server.
#ifndef CLIENT_INET_SESSION_H_
#define CLIENT_INET_SESSION_H_

#include <string>

#include "platform/inet/inet.h"

namespace melvane {

class CInetSession {
 public:
  // Connections share the trusted authorities and TLS sessions of tls when
  // it is given.
  CInetSession(const std::string& proxy, const std::string& port, int useHttps,
               inet::TlsCache* tls = nullptr);
  virtual ~CInetSession();

  // Posts body to object on server. Returns 1 with the whole answer in
  // response when the server answered with status 200; otherwise 0 with an
  // error text in response. Never throws.
  int PostCommand(const std::string& server, const std::string& object, const std::string& body,
                  std::string& response);

  std::string proxy;
  std::string port;
  int useHttps;

 private:
  inet::TlsCache* tls_;
};

// Every answer is read through this one buffer, at most 1023 bytes at a time.
extern char g_readBuffer[1024];

}  // namespace melvane

#endif  // CLIENT_INET_SESSION_H_
