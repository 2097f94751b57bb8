#include "client/app.h"

#include <cstdio>

#include "client/texts.h"
#include "platform/inet/inet_startup.h"

namespace melvane {

CMelvaneApp theApp;

CMelvaneApp::CMelvaneApp() : started_(false) { started_ = InitInstance(); }

CMelvaneApp::~CMelvaneApp() {
  if (started_) inet::Cleanup();
}

bool CMelvaneApp::InitInstance() {
  if (inet::Startup()) return true;
  // A shared object cannot refuse to load here, so it says why once and
  // leaves the detail behind for every refused call.
  std::fprintf(stderr, "%s\n", texts::kSocketStartupFailed);
  agent.lastError = texts::kSocketStartupFailed;
  return false;
}

}  // namespace melvane
