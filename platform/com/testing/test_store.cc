/*
 * Gives each test store a folder of its own under /tmp and deletes it with the object. The members
 * are initialised in declared order, since the path needs the folder and the environment setting
 * needs the path.
 */
#include "platform/com/testing/test_store.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gtest/gtest.h"

namespace com {

namespace {

std::string FreshDirectory() {
  char dir[] = "/tmp/com-store-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  return dir;
}

}  // namespace

TestStore::TestStore()
    : dir_(FreshDirectory()), path_(dir_ + "/registry"), location_("COM_REGISTRY", path_.c_str()) {}

TestStore::~TestStore() {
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
