// A host app's first use of the installed keyboard library: the letter pad
// drawn with the app's key images, saved as a PNG, and a url-safe Base64
// text. Built from the installed headers and tastra.pc alone.
// Usage: keyboard_pad KEY_IMAGES_DIR OUTPUT.png
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "platform/coregraphics/image.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

// Prints the usage to out; returns the exit status that goes with it.
int Usage(FILE* out) {
  std::fprintf(out,
               "Usage: keyboard_pad KEY_IMAGES_DIR OUTPUT.png\n"
               "Draws the keyboard's letter pad with the key images of KEY_IMAGES_DIR into the\n"
               "PNG file OUTPUT.png.\n"
               "  --help  this text\n");
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  static const option options[] = {{"help", no_argument, nullptr, 'H'}, {nullptr, 0, nullptr, 0}};
  const int c = getopt_long(argc, argv, "", options, nullptr);
  if (c != -1) return c == 'H' ? Usage(stdout) : Usage(stderr);  // getopt_long names a wrong one
  if (argc - optind != 2) {
    std::fprintf(stderr, "keyboard_pad: KEY_IMAGES_DIR and OUTPUT.png are needed, no more\n");
    return Usage(stderr);
  }
  const char* images = argv[optind];
  const char* output = argv[optind + 1];
  uikit::UIScreen::mainScreen().setBounds(uikit::CGRectMake(0, 0, 375, 667));
  uikit::UIScreen::mainScreen().setScale(2);
  foundation::Bundle::mainBundle().setResourcePath(images);
  auto window = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
  window->makeKeyAndVisible();

  // Made inside an image context, as a draw pass of the app would make it, so
  // that the pad has its key layers; placed at the bottom of the screen,
  // below the keyboard's top strip.
  uikit::UIGraphicsBeginImageContextWithOptions(uikit::CGSizeMake(1, 1), false, 0);
  auto pad = std::make_shared<tastra::SKeyboardCharacterView>(uikit::CGRectMake(0, 451, 375, 216));
  uikit::UIGraphicsEndImageContext();
  window->addSubview(pad);
  window->displayIfNeeded();
  uikit::UIGraphicsBeginImageContextWithOptions(pad->bounds().size, false, 0);
  pad->drawViewHierarchyInRect(pad->bounds(), true);
  const std::shared_ptr<uikit::UIImage> image = uikit::UIGraphicsGetImageFromCurrentImageContext();
  uikit::UIGraphicsEndImageContext();
  const auto png = image ? coregraphics::CGImageCreatePNGData(image->CGImage()) : std::nullopt;
  if (!png) {
    std::fprintf(stderr, "the pad could not be drawn\n");
    return 1;
  }
  std::ofstream(output, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

  char text[16] = {};
  const unsigned char bytes[] = {0xfb, 0xff};
  if (WebBase64Encode(bytes, 2, text, sizeof text) != 4 || std::strcmp(text, "*-8_") != 0) {
    std::fprintf(stderr, "unexpected Base64 text \"%s\"\n", text);
    return 1;
  }
  std::printf("letter pad drawn into %s (%zu bytes of PNG); Base64 of fb ff: %s\n", output,
              png->size(), text);
  return 0;
}
