// Exports of the module itself: options, error messages and result buffers.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/result_buffer.h"
#include "client/status.h"

using melvane::theApp;

int SetOptions(const char* server, const char* port, const char* proxy) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.SetOptions(server, port, proxy);
}

const char* GetLastErr(int code) { return theApp.agent.GetLastErr(code); }

int FreeBuffer(char* buffer) {
  melvane::ReleaseResultBuffer(buffer);
  return 0;
}
