/*
 * Covers the failure results of ProgID lookup, object creation and self-registration, with one
 * successful lookup as a contrast. The lookup and creation tests set up a TestStore, and Register
 * writes the entries that the calls under test then read back. Self-registration takes a file path
 * directly and needs no store.
 */
#include "platform/com/activation.h"

#include "gtest/gtest.h"
#include "platform/com/testing/test_store.h"

namespace com {
namespace {

constexpr CLSID kClass = {
    0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// Writes the ProgID entry and the class key in one update. A null server creates no InprocServer32
// key, but nothing here removes one written earlier, so the case without the key has to run before
// those with one.
void Register(const std::string& progIdClass, const std::string* server) {
  ASSERT_EQ(Registry::Update([&](RegistryKey& root) {
              root.Create("Sample.Widget\\CLSID")->SetValue("", progIdClass);
              RegistryKey* key = root.Create("CLSID\\" + GuidToString(kClass));
              if (server != nullptr) key->Create("InprocServer32")->SetValue("", *server);
              return S_OK;
            }),
            S_OK);
}

TEST(ActivationTest, ProgIdNamesItsClass) {
  TestStore store;
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Sample.Widget", &clsid), CO_E_CLASSSTRING);
  Register(GuidToString(kClass), nullptr);
  // The key was written as Sample.Widget, so success here shows that the lookup ignores case.
  ASSERT_EQ(CLSIDFromProgID(u"sample.WIDGET", &clsid), S_OK);
  EXPECT_EQ(clsid, kClass);
  EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  Register("not a class identifier", nullptr);
  EXPECT_EQ(CLSIDFromProgID(u"Sample.Widget", &clsid), CO_E_CLASSSTRING);
}

TEST(ActivationTest, CreationReportsWhatIsMissing) {
  TestStore store;
  struct Case {
    const char* server;  // null: no InprocServer32 key
    HRESULT hr;
  };
  const Case cases[] = {
      {nullptr, REGDB_E_CLASSNOTREG},
      {"", REGDB_E_CLASSNOTREG},
      {"/nonexistent/libwidget.so", CO_E_DLLNOTFOUND},
      {PLATFORM_COM_PATH, CO_E_ERRORINDLL},  // a shared object without DllGetClassObject
  };
  // A non-null start value makes the later null checks prove that the failing call cleared the
  // pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  for (const Case& c : cases) {
    std::string server = c.server ? c.server : "";
    Register(GuidToString(kClass), c.server ? &server : nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), c.hr)
        << (c.server ? c.server : "(no key)");
    EXPECT_EQ(object, nullptr);
  }
  // Without the in-process bit the call returns before it reads the registry; the server
  // registered last would otherwise give CO_E_ERRORINDLL.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr),
            E_POINTER);
}

TEST(ActivationTest, SelfRegistrationNeedsTheExport) {
  EXPECT_EQ(RegisterServer("/nonexistent/libwidget.so"), CO_E_DLLNOTFOUND);
  EXPECT_EQ(RegisterServer(PLATFORM_COM_PATH), CO_E_ERRORINDLL);
  EXPECT_EQ(UnregisterServer(PLATFORM_COM_PATH), CO_E_ERRORINDLL);
}

}  // namespace
}  // namespace com
