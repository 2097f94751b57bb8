/* Preloaded by the start-up failure test: an HTTP layer that cannot start. */
#include <curl/curl.h>

CURLcode curl_global_init(long flags) {
  (void)flags;
  return CURLE_FAILED_INIT;
}
