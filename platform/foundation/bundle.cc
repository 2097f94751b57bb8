/*
 * Keeps the app's information values in a map on one process-wide object; a lookup hands back a
 * copy, so setting or removing the value later leaves it unchanged.
 */
#include "platform/foundation/bundle.h"

#include <utility>

namespace foundation {

Bundle& Bundle::mainBundle() {
  static Bundle bundle;
  return bundle;
}

std::optional<std::u16string> Bundle::objectForInfoDictionaryKey(const std::u16string& key) const {
  const auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return it->second;
}

void Bundle::setInfoValue(const std::u16string& key, std::optional<std::u16string> value) {
  if (value) {
    info_[key] = std::move(*value);
  } else {
    info_.erase(key);
  }
}

}  // namespace foundation
