// The bank's host app, by hand: a phone-sized window showing the sample bank
// page; tapping one of its password fields brings up the secure keyboard,
// and the page shows the encrypted results it calls back with.
//
//   keyboard-host [--page URL|FILE] [--images DIR]
#include <unistd.h>

#include <QApplication>
#include <QString>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/foundation/string16.h"
#include "platform/webengine/engine.h"
#include "sandbox/keyboard-host/host_window.h"
#include "sandbox/testing/command_line.h"

namespace {

// The names of the keyboard's key images, of which a folder given to the
// keyboard must hold at least one (at some scale): without any, the keys
// show their titles with no grounds.
constexpr const char* kKeyImages[] = {"key_num_column_1",
                                      "key_num_column_2",
                                      "key_num_column_3",
                                      "key_num_column_1_last_row",
                                      "key_num_column_2_last_row",
                                      "key_num_column_3_last_row",
                                      "key_icon_del",
                                      "key_normal",
                                      "key_fat_normal",
                                      "key_fat_pressed",
                                      "key_fat_bg_blue",
                                      "key_mood_normal",
                                      "key_mood_pressed",
                                      "key_space_normal",
                                      "key_space_pressed",
                                      "key_backspace_normal",
                                      "key_icon_shift_normal",
                                      "key_pressed_middle",
                                      "kb_bg1",
                                      "kb_bg2",
                                      "kb_bg_line"};

// Checks the folder of key images, saying on standard error what is wrong.
bool HoldsKeyImages(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    std::fprintf(stderr, "keyboard-host: no folder of key images at \"%s\"\n", folder.c_str());
    return false;
  }
  for (const char* name : kKeyImages) {
    for (const char* suffix : {".png", "@2x.png", "@3x.png"}) {
      if (fs::is_regular_file(fs::path(folder) / (std::string(name) + suffix), error)) return true;
    }
  }
  std::fprintf(stderr,
               "keyboard-host: the folder \"%s\" holds none of the keyboard's key images "
               "(such as key_normal.png)\n",
               folder.c_str());
  return false;
}

// The URL of the page named on the command line: a file's name, or an http,
// https or file URL; absent, having said so on standard error, for anything
// else, which would show an empty window.
std::optional<std::u16string> PageUrl(const std::string& page) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_regular_file(page, error)) {
    const fs::path file = fs::absolute(page, error);
    if (!error) {
      return QUrl::fromLocalFile(QString::fromStdString(file.string()))
          .toString(QUrl::FullyEncoded)
          .toStdU16String();
    }
  }
  const QUrl url(QString::fromStdString(page), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty()) {
    return url.toString(QUrl::FullyEncoded).toStdU16String();
  }
  if (url.isValid() && scheme == "file") {
    if (fs::is_regular_file(url.toLocalFile().toStdString(), error)) {
      return url.toString(QUrl::FullyEncoded).toStdU16String();
    }
    std::fprintf(stderr, "keyboard-host: no page file at \"%s\"\n", page.c_str());
    return std::nullopt;
  }
  std::fprintf(stderr,
               "keyboard-host: the page \"%s\" is neither an http, https or file URL nor a "
               "file\n",
               page.c_str());
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "keyboard-host",
      "Usage: keyboard-host [--page URL|FILE] [--images DIR]\n"
      "  --page URL|FILE  the page to show: an http, https or file URL or a file's name\n"
      "                   (default: the sample bank page)\n"
      "  --images DIR     the folder of the keyboard's key images\n"
      "                   (default: those the build drew)\n"
      "  --help           this text\n");
  std::optional<std::string> pageOption, imagesOption;
  if (const auto end =
          commandLine.Read(argc, argv, {{"page", &pageOption}, {"images", &imagesOption}})) {
    return *end;
  }
  const std::string page = pageOption.value_or(SAMPLE_PAGE);
  const std::string images = imagesOption.value_or(KEY_IMAGES_DIR);
  if (!foundation::StringWithUtf8(page)) return commandLine.Wrong("--page takes UTF-8 text");
  const std::optional<std::u16string> url = PageUrl(page);
  const bool imagesFound = HoldsKeyImages(images);
  if (!url || !imagesFound) return 1;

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
