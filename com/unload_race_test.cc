// A thread that gives back the component's last lock still has to return
// through the component's code. Held there, as a preemption would hold it,
// until another thread freeing unused libraries has had the runtime let the
// component go, it must return safely whatever the delay; and the component
// is activated again afterwards and works.
//
// The hold: this executable's com::Module::Unlock stands in front of the
// runtime's (the executable exports it, so the component's calls reach it
// first); armed, it holds the thread that drops the count to 0 before
// letting it return into the component.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/module.h"

namespace varnel_test {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_armed{false};
std::atomic<bool> g_held{false};
// Set once the runtime has let the component go while the thread was held.
std::atomic<bool> g_letGo{false};

void HoldHere() {
  g_held = true;
  const Clock::time_point bound = Clock::now() + std::chrono::seconds(20);
  while (!g_letGo && Clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace
}  // namespace varnel_test

LONG com::Module::Unlock() {
  using Function = LONG (*)(Module*);
  static const auto runtime =
      reinterpret_cast<Function>(dlsym(RTLD_NEXT, "_ZN3com6Module6UnlockEv"));
  const LONG left = runtime(this);
  if (left == 0 && varnel_test::g_armed.exchange(false)) varnel_test::HoldHere();
  return left;
}

namespace varnel_test {
namespace {

IClassFactory* ClassObject() {
  IClassFactory* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  return factory;
}

// An object whose methods were called through IMelvane's virtual table.
IUnknown* ObjectCalledEarly() {
  IMelvane* melvane = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IMelvane,
                             reinterpret_cast<void**>(&melvane)),
            S_OK);
  if (melvane == nullptr) return nullptr;
  EXPECT_EQ(melvane->exPageReset(), S_OK);
  SHORT more = -1;
  EXPECT_EQ(melvane->exHasNextPage(&more), S_OK);
  EXPECT_EQ(more, 1);
  return melvane;
}

// An object whose methods were called by name, as a scripting host calls them.
IUnknown* ObjectCalledLate() {
  IDispatch* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  if (object == nullptr) return nullptr;
  Script script(object);
  EXPECT_EQ(script.Call(u"exPageReset").hr, S_OK);
  EXPECT_EQ(script.Status(u"exHasNextPage"), 1);
  return object;
}

// A lock alone keeps the module, and with it its class object.
IUnknown* ServerLock() {
  IClassFactory* factory = ClassObject();
  if (factory == nullptr) return nullptr;
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  return factory;
}

// What keeps the component in use, and the call that gives back its last lock.
struct GiveBack {
  const char* name;
  IUnknown* (*take)();
  void (*giveBack)(IUnknown* taken);
};

const GiveBack kGiveBacks[] = {
    {"LastObjectReleaseAfterEarlyBoundCalls", ObjectCalledEarly,
     [](IUnknown* object) { object->Release(); }},
    {"LastObjectReleaseAfterLateBoundCalls", ObjectCalledLate,
     [](IUnknown* object) { object->Release(); }},
    {"ClassObjectLastExtraRelease", [] { return static_cast<IUnknown*>(ClassObject()); },
     [](IUnknown* factory) { factory->Release(); }},
    {"LockServerFalse", ServerLock,
     [](IUnknown* factory) {
       EXPECT_EQ(static_cast<IClassFactory*>(factory)->LockServer(FALSE), S_OK);
     }},
};

void PrintTo(const GiveBack& giveBack, std::ostream* out) { *out << giveBack.name; }

// The delay the freeing thread gives, in milliseconds, and the call.
using Param = std::tuple<DWORD, GiveBack>;

class UnloadRaceTest : public ComponentTest, public ::testing::WithParamInterface<Param> {};

TEST_P(UnloadRaceTest, ThreadHeldInTheComponentWhileItIsLetGoReturnsSafely) {
  const DWORD delayMs = std::get<0>(GetParam());
  const GiveBack& c = std::get<1>(GetParam());
  IUnknown* taken = c.take();
  ASSERT_NE(taken, nullptr);

  g_held = false;
  g_letGo = false;
  std::atomic<bool> returned{false};
  std::thread freeing([&] {
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(30);
    while (!returned && Clock::now() < bound) {
      CoFreeUnusedLibrariesEx(delayMs, 0);
      if (g_held && !RuntimeHoldsComponent()) {
        g_letGo = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  g_armed = true;
  c.giveBack(taken);
  returned = true;
  freeing.join();

  EXPECT_TRUE(g_held) << "the releasing thread was not held";
  EXPECT_TRUE(g_letGo) << "the runtime did not let the component go while the thread was held";

  // Activated again, and it works.
  Ptr<IMelvane> again;
  ASSERT_EQ(
      CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IMelvane, again.Out()),
      S_OK);
  EXPECT_TRUE(RuntimeHoldsComponent());
  EXPECT_EQ(again->exPageReset(), S_OK);
  SHORT more = -1;
  EXPECT_EQ(again->exHasNextPage(&more), S_OK);
  EXPECT_EQ(more, 1);
}

INSTANTIATE_TEST_SUITE_P(Delays, UnloadRaceTest,
                         ::testing::Combine(::testing::Values(DWORD{0}, DWORD{1}),
                                            ::testing::ValuesIn(kGiveBacks)),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return "Delay" + std::to_string(std::get<0>(info.param)) + "ms_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace varnel_test
