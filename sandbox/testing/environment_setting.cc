/*
 * Overrides one environment variable and restores it on destruction, so overlapping settings of
 * the same name must nest.
 */
#include "sandbox/testing/environment_setting.h"

#include <stdlib.h>

namespace sandbox {

EnvironmentSetting::EnvironmentSetting(const char* name, const char* value) : name_(name) {
  const char* old = getenv(name);
  had_ = old != nullptr;
  // Copied before setenv or unsetenv can invalidate the pointer from getenv.
  if (had_) old_ = old;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

EnvironmentSetting::~EnvironmentSetting() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace sandbox
