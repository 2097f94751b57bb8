/*
 * Holds the one main screen, made on first use and shared by every caller.
 */
#include "platform/uikit/screen.h"

namespace uikit {

UIScreen& UIScreen::mainScreen() {
  static UIScreen screen;
  return screen;
}

}  // namespace uikit
