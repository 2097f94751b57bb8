// Run with an HTTP layer that fails to start (see testing/curl_init_fail_shim.c): the
// library must refuse its calls instead of letting them proceed.
#include <cstdio>
#include <cstring>

#include "melvane.h"

int main() {
  int failures = 0;
  auto expect = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stdout, "FAILED: %s\n", what);
      ++failures;
    }
  };
  expect(SetOptions("127.0.0.1", "443", nullptr) == 17, "SetOptions refused with 17");
  expect(LoginC("1", "2", "3") == 17, "LoginC refused with 17");
  const char* message = GetLastErr(17);
  expect(std::strncmp(message, "Some unknown error: Windows ", 28) == 0,
         "GetLastErr(17) names the start-up failure");
  std::printf("%s\n", failures == 0 ? "startup failure refused" : "startup failure not refused");
  return failures == 0 ? 0 : 1;
}
