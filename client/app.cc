#include "app.h"

#include <cstdio>

#include "crypt_hash.h"
#include "crypt_key.h"
#include "platform/crypt/crypt.h"
#include "platform/inet/inet_startup.h"
#include "texts.h"

namespace melvane {

// The module's process-wide objects. Their order here gives the order of the
// library's load and unload: at load the bank key is empty from the start
// (constant initialisation), then theApp is made, then the provider acquired;
// at unload theApp goes first, then the bank key, then the provider, which
// outlives every key and hash made with it. libcrypto is readied first of
// all, so its own clean-up at exit comes after all of them.
namespace {

struct ProviderRelease {
  ProviderRelease() { crypto::InitLibrary(); }
  ~ProviderRelease() {
    if (g_hCryptProv != nullptr) crypto::ReleaseContext(g_hCryptProv);
    g_hCryptProv = nullptr;
  }
} providerRelease;

}  // namespace

CCryptKey g_hBankKey;
CMelvaneApp theApp;
// A failed acquisition is not reported: every operation that needs the
// provider then fails the way its caller describes.
crypto::Provider* g_hCryptProv = crypto::AcquireContext();

CMelvaneApp::CMelvaneApp() : started_(false) { started_ = InitInstance(); }

CMelvaneApp::~CMelvaneApp() {
  // What the agent shares between connections goes before the HTTP layer.
  agent.ForgetConnections();
  if (started_) inet::Cleanup();
}

bool CMelvaneApp::InitInstance() {
  if (inet::Startup()) return true;
  // A shared object cannot refuse to load here, so it says why once and
  // leaves the detail behind for every refused call.
  std::fprintf(stderr, "%s\n", texts::kSocketStartupFailed);
  agent.SetDetail(texts::kSocketStartupFailed);
  return false;
}

}  // namespace melvane
