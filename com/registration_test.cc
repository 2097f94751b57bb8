// Self-registration into a store of the test's own.
#include <string>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"

namespace varnel_test {
namespace {

// The constants below are initialised in the order written, and kClassKey is built from kClass, so
// kClass has to stay above it.
const std::string kClass = com::GuidToString(CLSID_Melvane);
const std::string kClassKey = "CLSID\\" + kClass;
const std::string kTypeLibKey = "TypeLib\\" + com::GuidToString(LIBID_VARNELLib);

// Gives null both for a missing key and for a missing value, so callers check the pointer before
// reading it. An empty name asks for the key's default value. Keep root alive while the result is
// in use.
const std::string* Value(const com::RegistryKey& root, const std::string& path,
                         const std::string& name = "") {
  const com::RegistryKey* key = root.Find(path);
  return key ? key->Value(name) : nullptr;
}

// The test framework makes a new fixture object for each test, so what one test registers is not
// there for the next.
class RegistrationTest : public ::testing::Test {
 protected:
  com::TestStore store_;
};

TEST_F(RegistrationTest, WritesTheScriptsKeysAndTheTypeLibrary) {
  ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK);
  const com::RegistryKey root = store_.Read();
  // The component records its path with links resolved, so the comparison needs ComponentFile()
  // and not VARNEL_PATH as the build gives it.
  const std::string file = ComponentFile();
  // The + 1 keeps the closing slash: a file /a/b/libVarnel.so gives /a/b/, the form HELPDIR is
  // expected to hold.
  const std::string dir = file.substr(0, file.rfind('/') + 1);
  struct Expected {
    std::string key, name, value;
  };
  const Expected expected[] = {
      {"Varnel.Melvane.1", "", "Melvane Class"},
      {"Varnel.Melvane.1\\CLSID", "", kClass},
      {"Varnel.Melvane", "", "Melvane Class"},
      {"Varnel.Melvane\\CLSID", "", kClass},
      {kClassKey, "", "Melvane Class"},
      {kClassKey + "\\ProgID", "", "Varnel.Melvane.1"},
      {kClassKey + "\\VersionIndependentProgID", "", "Varnel.Melvane"},
      {kClassKey + "\\InprocServer32", "", file},
      {kClassKey + "\\InprocServer32", "ThreadingModel", "both"},
      {kTypeLibKey + "\\1.0", "", "Varnel 1.0 Type Library"},
      {kTypeLibKey + "\\1.0\\409\\win32", "", file},
      {kTypeLibKey + "\\1.0\\FLAGS", "", "0"},
      {kTypeLibKey + "\\1.0\\HELPDIR", "", dir},
  };
  for (const Expected& e : expected) {
    const std::string* value = Value(root, e.key, e.name);
    ASSERT_NE(value, nullptr) << e.key << " " << e.name;
    EXPECT_EQ(*value, e.value) << e.key << " " << e.name;
  }
  // Nothing more: no CurVer, no TypeLib or Programmable key of the class.
  EXPECT_EQ(root.Find("Varnel.Melvane\\CurVer"), nullptr);
  // The three are ProgID, VersionIndependentProgID and InprocServer32. The table above finds only
  // what is missing or different, so these counts are what catches an extra key or value.
  EXPECT_EQ(root.Find(kClassKey)->subkeys().size(), 3u);
  EXPECT_EQ(root.Find("Varnel.Melvane")->subkeys().size(), 1u);
  EXPECT_EQ(root.Find(kClassKey + "\\InprocServer32")->values().size(), 2u);
}

TEST_F(RegistrationTest, UnregistrationLeavesTheClassRootAndOtherClasses) {
  ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK);
  const std::string other = "CLSID\\{00000000-1111-2222-3333-444444444444}";
  // A second class under the shared CLSID key shows that unregistering removes the component's own
  // subkey and not the whole branch.
  ASSERT_EQ(com::Registry::Update([&](com::RegistryKey& root) {
              root.Create(other + "\\InprocServer32")->SetValue("", "/opt/other.so");
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(com::UnregisterServer(VARNEL_PATH), S_OK);
  const com::RegistryKey root = store_.Read();
  EXPECT_EQ(root.Find("Varnel.Melvane"), nullptr);
  EXPECT_EQ(root.Find("Varnel.Melvane.1"), nullptr);
  EXPECT_EQ(root.Find(kClassKey), nullptr);
  EXPECT_EQ(root.Find(kTypeLibKey), nullptr);
  ASSERT_NE(root.Find("CLSID"), nullptr);
  EXPECT_NE(root.Find(other + "\\InprocServer32"), nullptr);

  CLSID clsid{};
  // The same result seen through the runtime: the ProgID no longer leads to a class.
  EXPECT_EQ(CLSIDFromProgID(u"Varnel.Melvane", &clsid), CO_E_CLASSSTRING);
}

TEST_F(RegistrationTest, RegisteringAgainRestoresATamperedClassKey) {
  ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK);
  const std::string registered = store_.Text();
  ASSERT_EQ(com::Registry::Update([&](com::RegistryKey& root) {
              // Damages the key in three ways: a nested key that does not belong, a key taken
              // away, and two values changed. Registration that only wrote its own values again
              // would leave Stray in place.
              com::RegistryKey* key = root.Find(kClassKey);
              key->Create("Stray\\Deeper")->SetValue("", "left behind");
              key->Remove("ProgID");
              key->Find("InprocServer32")->SetValue("", "/elsewhere/libVarnel.so");
              key->Find("InprocServer32")->SetValue("ThreadingModel", "apartment");
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK);
  // Comparing the whole text also catches leftovers and a changed order of keys, which looking up
  // single values would miss.
  EXPECT_EQ(store_.Text(), registered);
}

}  // namespace
}  // namespace varnel_test
