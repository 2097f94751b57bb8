// CInetSession: one command's exchange with the payment server.
#ifndef CLIENT_INET_SESSION_H_
#define CLIENT_INET_SESSION_H_

#include <string>

namespace melvane {

class CInetSession {
 public:
  CInetSession(const std::string& proxy, const std::string& port, int useHttps);
  virtual ~CInetSession();

  // Posts body to object on server. Returns 1 with the whole answer in
  // response when the server answered with status 200; otherwise 0 with an
  // error text in response. Never throws.
  int PostCommand(const std::string& server, const std::string& object, const std::string& body,
                  std::string& response);

  std::string proxy;
  std::string port;
  int useHttps;
};

// Every answer is read through this one buffer, at most 1023 bytes at a time.
extern char g_readBuffer[1024];

}  // namespace melvane

#endif  // CLIENT_INET_SESSION_H_
