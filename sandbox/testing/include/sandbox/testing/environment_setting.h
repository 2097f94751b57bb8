// An environment variable set for a while.
#ifndef SANDBOX_TESTING_ENVIRONMENT_SETTING_H_
#define SANDBOX_TESTING_ENVIRONMENT_SETTING_H_

#include <string>

namespace sandbox {

// Sets (or, with a null value, removes) an environment variable for as long
// as it lives, then puts back what was there.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const char* value);
  ~EnvironmentSetting();
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_ENVIRONMENT_SETTING_H_
