#include "platform/webengine/engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>

namespace webengine {

void PrepareProcess() {
  // The engine shares its drawing contexts with the widgets'; it must be
  // told before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

struct Application::Impl {
  // The application object keeps references to these for its whole life.
  int argc = 1;
  char* argv[2] = {program_invocation_name, nullptr};
  QApplication app{argc, argv};
};

Application::Application() {
  PrepareProcess();
  impl_ = std::make_unique<Impl>();
}

Application::~Application() = default;

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout.count());
  // Wakes the loop at the deadline, when nothing else would.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(static_cast<int>(timeout.count()));
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace webengine
