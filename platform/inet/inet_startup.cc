/*
 * Wraps libcurl's counted global set-up: each successful Startup() needs its own Cleanup().
 */
#include "platform/inet/inet_startup.h"

#include <curl/curl.h>

namespace inet {

bool Startup() { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

void Cleanup() { curl_global_cleanup(); }

}  // namespace inet
