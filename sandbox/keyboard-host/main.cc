// The bank's host app, by hand: a phone-sized window showing the sample bank
// page; tapping one of its password fields brings up the secure keyboard,
// and the page shows the encrypted results it calls back with.
//
//   keyboard-host [--page URL] [--images DIR]
//
// --page: the page to show (the sample bank page by default); --images: the
// folder of the keyboard's key images (those drawn by the build by default).
#include <unistd.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/string16.h"
#include "platform/webengine/engine.h"
#include "sandbox/keyboard-host/host_window.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: keyboard-host [--page URL] [--images DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string page = "file://" SAMPLE_PAGE;
  std::string images = KEY_IMAGES_DIR;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--page") == 0) {
      page = argv[++i];
    } else if (i + 1 < argc && std::strcmp(argv[i], "--images") == 0) {
      images = argv[++i];
    } else {
      return Usage();
    }
  }
  const std::optional<std::u16string> url = foundation::StringWithUtf8(page);
  if (!url) return Usage();

  // The engine's own sandbox cannot run as root.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  webengine::PrepareProcess();
  QApplication app(argc, argv);
  keyboard_host::HostWindow window(images);
  window.load(*url);
  window.show();
  return app.exec();
}
