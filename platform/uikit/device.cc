/*
 * Hands out one shared UIDevice, made on the first call.
 */
#include "platform/uikit/device.h"

namespace uikit {

UIDevice& UIDevice::currentDevice() {
  static UIDevice device;
  return device;
}

}  // namespace uikit
