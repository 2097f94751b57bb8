#include "platform/uikit/screen.h"

namespace uikit {

Screen& MainScreen() {
  static Screen screen;
  return screen;
}

}  // namespace uikit
