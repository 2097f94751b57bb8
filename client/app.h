// The library module: its one application object, made when the library is
// loaded and destroyed when it is unloaded.
#ifndef CLIENT_APP_H_
#define CLIENT_APP_H_

#include "agent.h"

namespace melvane {

class CMelvaneApp {
 public:
  CMelvaneApp();
  ~CMelvaneApp();

  CMelvaneApp(const CMelvaneApp&) = delete;
  CMelvaneApp& operator=(const CMelvaneApp&) = delete;

  // Starts the HTTP layer; on failure reports why on standard error.
  bool InitInstance();

  // False when the start-up failed: the exports then refuse to work.
  bool Usable() const { return started_; }

  CAgent agent;

 private:
  bool started_;
};

extern CMelvaneApp theApp;

}  // namespace melvane

#endif  // CLIENT_APP_H_
