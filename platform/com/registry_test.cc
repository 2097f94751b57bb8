#include "platform/com/registry.h"

#include <fstream>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/testing/test_store.h"
#include "sandbox/testing/environment_setting.h"

namespace com {
namespace {

TEST(RegistryTest, KeysAndValuesSurviveTheFile) {
  TestStore store;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              RegistryKey* key = root.Create("Some.Thing\\CLSID");
              key->SetValue("", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
              key->SetValue("Odd \"name\"", "back\\slash\nnew line\r\"quoted\"");
              root.Create("Empty\\Leaf");
              root.Create("Some.Thing")->SetValue("", "");
              return S_OK;
            }),
            S_OK);
  const RegistryKey root = store.Read();
  const RegistryKey* key = root.Find("some.thing\\clsid");  // any letter case
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*key->Value(""), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(*key->Value("ODD \"NAME\""), "back\\slash\nnew line\r\"quoted\"");
  ASSERT_NE(root.Find("Empty\\Leaf"), nullptr);
  EXPECT_TRUE(root.Find("Empty\\Leaf")->values().empty());
  ASSERT_NE(root.Find("Some.Thing")->Value(""), nullptr);  // set to "", not absent
  EXPECT_EQ(root.Find("Empty")->Value(""), nullptr);
  // Names keep the case they were written with.
  EXPECT_NE(store.Text().find("[Some.Thing\\CLSID]"), std::string::npos);
}

TEST(RegistryTest, CreateRefusesBadNamesAndRemoveTakesTheSubtree) {
  RegistryKey root;
  EXPECT_EQ(root.Create(""), nullptr);
  EXPECT_EQ(root.Create("A\\\\B"), nullptr);
  EXPECT_EQ(root.Create("A\\"), nullptr);
  EXPECT_EQ(root.Create("A\\B\nC"), nullptr);
  EXPECT_TRUE(root.subkeys().empty());  // nothing made on the way
  root.Create("A\\B\\C");
  EXPECT_FALSE(root.Remove("A\\X"));
  EXPECT_TRUE(root.Remove("a\\b"));
  EXPECT_EQ(root.Find("A\\B\\C"), nullptr);
  EXPECT_NE(root.Find("A"), nullptr);
}

TEST(RegistryTest, MissingFileIsAnEmptyStore) {
  TestStore store;
  EXPECT_TRUE(store.Read().subkeys().empty());
}

TEST(RegistryTest, MalformedFileIsNotReadNorOverwritten) {
  TestStore store;
  const std::string text = "[Good]\n@=\"yes\"\n\"unterminated=\"x\"\n";
  std::ofstream(store.path()) << text;
  RegistryKey root;
  EXPECT_EQ(Registry::Read(&root), REGDB_E_READREGDB);
  EXPECT_EQ(Registry::Update([](RegistryKey&) { return S_OK; }), REGDB_E_READREGDB);
  EXPECT_EQ(store.Text(), text);
}

TEST(RegistryTest, FailedChangeWritesNothing) {
  TestStore store;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Kept");
              return S_OK;
            }),
            S_OK);
  EXPECT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Lost");
              return E_FAIL;
            }),
            E_FAIL);
  const RegistryKey root = store.Read();
  EXPECT_NE(root.Find("Kept"), nullptr);
  EXPECT_EQ(root.Find("Lost"), nullptr);
}

// A key path of depth names, "K\\K\\...".
std::string DeepPath(size_t depth) {
  std::string path = "K";
  for (size_t i = 1; i < depth; ++i) path += "\\K";
  return path;
}

TEST(RegistryTest, TooDeepAStoreIsRefusedByEveryReader) {
  TestStore store;
  const std::string text = "[Some.Thing\\CLSID]\n@=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"\n[" +
                           DeepPath(200000) + "]\n";
  std::ofstream(store.path()) << text;
  RegistryKey root;
  EXPECT_EQ(Registry::Read(&root), REGDB_E_READREGDB);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Some.Thing", &clsid), REGDB_E_READREGDB);
  EXPECT_EQ(Registry::Update([](RegistryKey&) { return S_OK; }), REGDB_E_READREGDB);
  EXPECT_EQ(store.Text(), text);
}

TEST(RegistryTest, TheDeepestKeyAllowedSurvivesTheFile) {
  TestStore store;
  std::ofstream(store.path()) << "[" << DeepPath(kMaxKeyDepth) << "]\n@=\"bottom\"\n";
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Other")->SetValue("", "x");
              return S_OK;
            }),
            S_OK);
  const RegistryKey root = store.Read();
  ASSERT_NE(root.Find(DeepPath(kMaxKeyDepth)), nullptr);
  EXPECT_EQ(*root.Find(DeepPath(kMaxKeyDepth))->Value(""), "bottom");
}

TEST(RegistryTest, AChangeTooDeepToReadBackWritesNothing) {
  TestStore store;
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("Kept");
              return S_OK;
            }),
            S_OK);
  const std::string before = store.Text();
  EXPECT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create(DeepPath(kMaxKeyDepth + 1));
              return S_OK;
            }),
            REGDB_E_WRITEREGDB);
  EXPECT_EQ(store.Text(), before);
}

TEST(RegistryTest, ADeepTreeIsFreedWithoutRecursion) {
  auto root = std::make_unique<RegistryKey>();
  RegistryKey* bottom = root->Create(DeepPath(200000));
  ASSERT_NE(bottom, nullptr);
  bottom->Create("Leaf");
  EXPECT_TRUE(root->Find("K")->Remove(DeepPath(100000)));  // the lower half
  root->Create(DeepPath(200000));
  root.reset();  // the whole tree
}

TEST(RegistryTest, ConcurrentChangesAreNeverLost) {
  TestStore store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        Registry::Update([&](RegistryKey& root) {
          root.Create("Counts")->SetValue(std::to_string(t) + "-" + std::to_string(i), "x");
          return S_OK;
        });
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(store.Read().Find("Counts")->values().size(), 80u);
}

TEST(RegistryTest, LocationFollowsTheEnvironment) {
  const struct {
    const char* registry;
    const char* config;
    const char* location;
  } kCases[] = {
      {"/somewhere/store", "/config", "/somewhere/store"},
      {nullptr, "/config", "/config/com/registry"},
      {"", "/config", "/config/com/registry"},                       // empty: not set
      {nullptr, "relative", "/home/merchant/.config/com/registry"},  // not absolute: ignored
      {nullptr, nullptr, "/home/merchant/.config/com/registry"},
  };
  for (const auto& c : kCases) {
    const sandbox::EnvironmentSetting registry("COM_REGISTRY", c.registry);
    const sandbox::EnvironmentSetting config("XDG_CONFIG_HOME", c.config);
    const sandbox::EnvironmentSetting home("HOME", "/home/merchant");
    EXPECT_EQ(Registry::Location(), c.location)
        << (c.registry ? c.registry : "(unset)") << " " << (c.config ? c.config : "(unset)");
  }
}

}  // namespace
}  // namespace com
