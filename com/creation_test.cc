// Creation through the runtime: the class by its ProgIDs, its class object,
// what keeps the runtime holding the component and when it lets it go, which
// files stay in the process, and its interfaces.
#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/typelib.h"

namespace varnel_test {
namespace {

using CreationTest = ComponentTest;

// What the loaded component's DllCanUnloadNow says.
HRESULT CanUnloadNow() {
  void* handle = dlopen(ComponentFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return E_UNEXPECTED;
  const auto canUnload =
      reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
  const HRESULT hr = canUnload ? canUnload() : E_UNEXPECTED;
  dlclose(handle);
  return hr;
}

TEST_F(CreationTest, BothProgIdsNameTheSameClass) {
  CLSID bare{}, versioned{};
  ASSERT_EQ(CLSIDFromProgID(u"Varnel.Melvane", &bare), S_OK);
  ASSERT_EQ(CLSIDFromProgID(u"Varnel.Melvane.1", &versioned), S_OK);
  EXPECT_EQ(bare, CLSID_Melvane);
  EXPECT_EQ(versioned, CLSID_Melvane);
  for (const char16_t* progId : {u"Varnel.Melvane", u"Varnel.Melvane.1"}) {
    Ptr<IDispatch> object = CreateObject(progId);
    ASSERT_TRUE(object);
    Ptr<IMelvane> melvane;
    EXPECT_EQ(object->QueryInterface(IID_IMelvane, melvane.Out()), S_OK);
  }
}

TEST_F(CreationTest, RefusesAggregation) {
  Ptr<IUnknown> outer;
  ASSERT_EQ(
      CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.Out()),
      S_OK);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(
      CoCreateInstance(CLSID_Melvane, outer.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
      CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
}

TEST_F(CreationTest, ServesNoOtherClass) {
  const CLSID other = {
      0x00000000, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
  void* handle = dlopen(VARNEL_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  const auto getClassObject =
      reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  void* factory = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject(other, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  dlclose(handle);

  // The same through the runtime when the store names the component for another class.
  ASSERT_EQ(com::Registry::Update([&](com::RegistryKey& root) {
              root.Create("CLSID\\" + com::GuidToString(other) + "\\InprocServer32")
                  ->SetValue("", VARNEL_PATH);
              return S_OK;
            }),
            S_OK);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

// How long the tests let an unused component wait before it is let go.
constexpr DWORD kDelayMs = 100;
// A delay that two calls in a row always come within.
constexpr DWORD kLongDelayMs = 60 * 1000;

TEST_F(CreationTest, RuntimeHoldsItWhileAnythingOfItIsInUse) {
  Ptr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.Out()),
            S_OK);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // a reference to the class object
  FreeUnusedTwice(kDelayMs);
  EXPECT_TRUE(RuntimeHoldsComponent());

  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // a lock
  FreeUnusedTwice(kDelayMs);
  FreeUnusedTwice(0);
  EXPECT_TRUE(RuntimeHoldsComponent());

  ASSERT_EQ(CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.Out()),
            S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  Ptr<IDispatch> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.Out()), S_OK);
  factory.Reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // an object
  FreeUnusedTwice(kDelayMs);
  FreeUnusedTwice(0);
  EXPECT_TRUE(RuntimeHoldsComponent());

  object.Reset();
  EXPECT_EQ(CanUnloadNow(), S_OK);
  FreeUnusedTwice(kDelayMs);
  EXPECT_FALSE(RuntimeHoldsComponent());

  // Held again on the next request, and it works.
  Ptr<IDispatch> again = CreateObject();
  ASSERT_TRUE(again);
  EXPECT_TRUE(RuntimeHoldsComponent());
  EXPECT_EQ(Text(Script(again.get()).Call(u"exGetLastErr", Args(Short(0))).result), u"Success");
}

TEST_F(CreationTest, UnusedComponentIsLetGoOnlyOnceTheDelayHasPassed) {
  ASSERT_TRUE(CreateObject());
  // Found unused: noted, and kept while the delay has not passed, with the
  // default delay too.
  CoFreeUnusedLibraries();
  CoFreeUnusedLibraries();
  CoFreeUnusedLibrariesEx(INFINITE, 0);
  CoFreeUnusedLibrariesEx(kLongDelayMs, 0);
  EXPECT_TRUE(RuntimeHoldsComponent());
  // Unused since the first call: let go once the delay has passed since then.
  std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs));
  CoFreeUnusedLibrariesEx(kDelayMs, 0);
  EXPECT_FALSE(RuntimeHoldsComponent());
}

TEST_F(CreationTest, ActivationBetweenTheTwoCallsRestartsTheWait) {
  struct Case {
    const char* between;
    std::function<void()> run;
    bool letGo;  // by the second call
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"the class object asked for and let go",
       [] {
         Ptr<IClassFactory> factory;
         EXPECT_EQ(CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                                    factory.Out()),
                   S_OK);
       },
       false},
      {"an object made and let go", [] { EXPECT_TRUE(CreateObject()); }, false},
      {"an object held over a call",
       [] {
         Ptr<IDispatch> object = CreateObject();
         CoFreeUnusedLibrariesEx(kDelayMs, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ASSERT_TRUE(CreateObject());
    CoFreeUnusedLibrariesEx(kDelayMs, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs));
    c.run();
    CoFreeUnusedLibrariesEx(kDelayMs, 0);
    EXPECT_EQ(RuntimeHoldsComponent(), !c.letGo);
    // Unused from then on: let go a delay later.
    FreeUnusedTwice(kDelayMs);
    EXPECT_FALSE(RuntimeHoldsComponent());
  }
}

TEST_F(CreationTest, LockServerFalseBeyondTheLocksTakenChangesNothing) {
  struct Case {
    const char* name;
    int locks;    // LockServer(TRUE) calls
    int unlocks;  // LockServer(FALSE) calls after them
  };
  const Case cases[] = {
      {"each lock given back", 2, 2},
      {"an unlock without a lock", 0, 1},
      {"two unlocks after one lock", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<IClassFactory> factory;
    ASSERT_EQ(
        CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.Out()),
        S_OK);
    for (int i = 0; i < c.locks; ++i) EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    for (int i = 0; i < c.unlocks; ++i) {
      EXPECT_EQ(factory->LockServer(FALSE), i < c.locks ? S_OK : E_UNEXPECTED) << i;
    }
    Ptr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.Out()), S_OK);
    factory.Reset();
    // The object keeps the component in use while it lives, and nothing
    // else does.
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    FreeUnusedTwice(0);
    EXPECT_TRUE(RuntimeHoldsComponent());
    object.Reset();
    EXPECT_EQ(CanUnloadNow(), S_OK);
    FreeUnusedTwice(0);
    EXPECT_FALSE(RuntimeHoldsComponent());
  }
}

TEST_F(CreationTest, OnlyAFileThatServesTheClassStaysInTheProcess) {
  struct Case {
    const char* name;
    std::string file;
    HRESULT hr;
    bool stays;  // in the process after the runtime let it go
  };
  const sandbox::TempDir dir;
  const Case cases[] = {
      {"no DllGetClassObject", NOT_A_COMPONENT_PATH, CO_E_ERRORINDLL, false},
      // A copy of its own, which nothing else in the process has loaded.
      {"the component", WriteComponentCopy(dir, "libVarnel.so"), S_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(com::Registry::Update([&](com::RegistryKey& root) {
                root.Create("CLSID\\" + com::GuidToString(CLSID_Melvane) + "\\InprocServer32")
                    ->SetValue("", c.file);
                return S_OK;
              }),
              S_OK);
    Ptr<IUnknown> object;
    EXPECT_EQ(
        CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.Out()),
        c.hr);
    object.Reset();
    FreeUnusedTwice(0);
    void* loaded = dlopen(c.file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded != nullptr, c.stays);
    if (loaded != nullptr) dlclose(loaded);
  }
}

TEST_F(CreationTest, AnswersItsInterfacesWithOneIdentity) {
  Ptr<IDispatch> object = CreateObject();
  ASSERT_TRUE(object);
  Ptr<ISupportErrorInfo> errorInfo;
  ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, errorInfo.Out()), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IMelvane), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);

  Ptr<IUnknown> viaDispatch, viaErrorInfo;
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, viaDispatch.Out()), S_OK);
  ASSERT_EQ(errorInfo->QueryInterface(IID_IUnknown, viaErrorInfo.Out()), S_OK);
  EXPECT_EQ(viaDispatch.get(), viaErrorInfo.get());

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  UINT count = 0;
  ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  Ptr<ITypeInfo> info;
  EXPECT_EQ(object->GetTypeInfo(1, 0x0409, info.Put()), DISP_E_BADINDEX);
  ASSERT_EQ(object->GetTypeInfo(0, 0x0409, info.Put()), S_OK);
  const TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IMelvane);
}

TEST_F(CreationTest, LocaleOfTheCallerDoesNotMatter) {
  Ptr<IDispatch> object = CreateObject();
  ASSERT_TRUE(object);
  std::u16string name = u"exHasNextPage";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0x0804, &id), S_OK);  // Chinese (PRC)
  EXPECT_EQ(id, 15);
  EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0x0804, &id), DISP_E_UNKNOWNINTERFACE);
}

}  // namespace
}  // namespace varnel_test
