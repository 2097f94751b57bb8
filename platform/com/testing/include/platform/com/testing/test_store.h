// For tests: a registration store of the test's own, in a fresh directory,
// which COM_REGISTRY names while the object lives.
#ifndef PLATFORM_COM_TESTING_TEST_STORE_H_
#define PLATFORM_COM_TESTING_TEST_STORE_H_

#include <string>

#include "platform/com/registry.h"
#include "sandbox/testing/environment_setting.h"

namespace com {

class TestStore {
 public:
  TestStore();
  ~TestStore();

  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  // The store's folder, made for it, and the store file in it.
  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }
  // The store file's text ("" when it does not exist).
  std::string Text() const;
  // The store as it is now; fails the test when it cannot be read.
  RegistryKey Read() const;

 private:
  std::string dir_;
  std::string path_;
  sandbox::EnvironmentSetting location_;
};

}  // namespace com

#endif  // PLATFORM_COM_TESTING_TEST_STORE_H_
