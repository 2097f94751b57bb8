#include "platform/com/testing/test_store.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace com {

TestStore::TestStore() {
  char dir[] = "/tmp/com-store-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = dir;
  path_ = dir_ + "/registry";
  const char* previous = getenv("COM_REGISTRY");
  hadPrevious_ = previous != nullptr;
  if (hadPrevious_) previous_ = previous;
  setenv("COM_REGISTRY", path_.c_str(), 1);
}

TestStore::~TestStore() {
  if (hadPrevious_) {
    setenv("COM_REGISTRY", previous_.c_str(), 1);
  } else {
    unsetenv("COM_REGISTRY");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TestStore::Text() const {
  std::ifstream in(path_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RegistryKey TestStore::Read() const {
  RegistryKey root;
  EXPECT_EQ(Registry::Read(&root), S_OK);
  return root;
}

}  // namespace com
