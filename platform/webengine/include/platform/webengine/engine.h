// The browser engine's place in a process: what must happen before the
// application object is made, an application object for programs and tests
// that have none of their own, and running the event loop until something
// has happened. Main thread only.
//
// The engine's own processes are started from the environment: to run
// offscreen as root, QT_QPA_PLATFORM=offscreen,
// QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" and
// QTWEBENGINE_DISABLE_SANDBOX=1.
#ifndef PLATFORM_WEBENGINE_ENGINE_H_
#define PLATFORM_WEBENGINE_ENGINE_H_

#include <chrono>
#include <functional>
#include <memory>

namespace webengine {

// Call before the program makes its own application object.
void PrepareProcess();

// Prepares the process and makes a widget application object; one at a time.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the event loop until `done` is true or the time is up; true when done.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace webengine

#endif  // PLATFORM_WEBENGINE_ENGINE_H_
