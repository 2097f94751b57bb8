/*
 * Looks up the app's version text in the main bundle and keeps the first one found in a
 * function-local static.
 */
#include "SKeyboard/Common/constant.h"

#include "platform/foundation/bundle.h"

namespace tastra {

std::optional<std::u16string> Constant::currentVersion() {
  static std::optional<std::u16string> version;
  if (!version) {
    version =
        foundation::Bundle::mainBundle().objectForInfoDictionaryKey(u"CFBundleShortVersionString");
  }
  return version;
}

void Constant::debug_setCurreentVersion(const std::u16string&) {}

}  // namespace tastra
