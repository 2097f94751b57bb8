// Exports of the module itself: options, error messages and result buffers.
#include "export_guard.h"
#include "melvane.h"
#include "result_buffer.h"

using melvane::Enter;
using melvane::theApp;

int SetOptions(const char* server, const char* port, const char* proxy) {
  // It has no failure of its own but a bad argument: running out of memory is 17.
  return Enter(melvane::kNeedsHttp | melvane::kSetsDetail, int{melvane::kUnknownError},
               [&] { return theApp.agent.SetOptions(server, port, proxy); });
}

const char* GetLastErr(int code) { return theApp.agent.GetLastErr(code); }

int FreeBuffer(char* buffer) {
  melvane::ReleaseResultBuffer(buffer);
  return 0;
}
