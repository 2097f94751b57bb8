// Process-wide start-up and shutdown of the HTTP layer (libcurl's global
// state): once before the first session, and after the last.
#ifndef PLATFORM_INET_INET_STARTUP_H_
#define PLATFORM_INET_INET_STARTUP_H_

namespace inet {

// Starts the HTTP layer. Returns false when it cannot be used.
bool Startup();

// Undoes a successful Startup().
void Cleanup();

}  // namespace inet

#endif  // PLATFORM_INET_INET_STARTUP_H_
