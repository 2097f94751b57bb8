// A thread that gives back the component's last lock still has to return
// through the component's code. Held there, as a preemption would hold it,
// while another thread frees unused libraries, it must find the component
// still loaded; once it has left and the delay has passed, the component is
// unloaded.
//
// The hold: this executable's com::Module::Unlock stands in front of the
// runtime's (the executable exports it, so the component's calls reach it
// first); armed, it holds the thread that drops the count to 0 before
// letting it return into the component.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/module.h"

namespace varnel_test {
namespace {

using Clock = std::chrono::steady_clock;

// The delay the freeing thread gives; far longer than the hold.
constexpr DWORD kDelayMs = 1000;
// The least time a thread is held.
constexpr auto kHold = std::chrono::milliseconds(100);
// Calls that free unused libraries the held thread waits for, besides kHold:
// the first of them would unload a component at once.
constexpr int kCallsWhileHeld = 3;

std::atomic<bool> g_armed{false};
std::atomic<bool> g_held{false};
// When the held thread began to give back the last lock: no later than the
// component could first be found unused.
std::atomic<Clock::time_point> g_givenBackAt{};
// Calls freeing unused libraries begun after the thread was held.
std::atomic<int> g_callsSinceHeld{0};

void HoldHere(Clock::time_point givenBackAt) {
  g_givenBackAt = givenBackAt;
  g_held = true;
  const Clock::time_point bound = Clock::now() + std::chrono::seconds(20);
  std::this_thread::sleep_for(kHold);
  while (g_callsSinceHeld < kCallsWhileHeld && Clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace
}  // namespace varnel_test

LONG com::Module::Unlock() {
  using Function = LONG (*)(Module*);
  static const auto runtime =
      reinterpret_cast<Function>(dlsym(RTLD_NEXT, "_ZN3com6Module6UnlockEv"));
  const auto before = varnel_test::Clock::now();
  const LONG left = runtime(this);
  if (left == 0 && varnel_test::g_armed.exchange(false)) varnel_test::HoldHere(before);
  return left;
}

namespace varnel_test {
namespace {

using UnloadRaceTest = ComponentTest;

IUnknown* NewObject() {
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  return object;
}

IClassFactory* ClassObject() {
  IClassFactory* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_Melvane, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  return factory;
}

// What keeps the component loaded, and the call that gives it back.
struct Case {
  const char* name;
  IUnknown* (*take)();
  void (*giveBack)(IUnknown* taken);
};

TEST_F(UnloadRaceTest, ThreadReturningThroughTheComponentKeepsItLoaded) {
  const Case cases[] = {
      {"the last object's Release", NewObject, [](IUnknown* object) { object->Release(); }},
      {"the class object's last extra Release",
       [] { return static_cast<IUnknown*>(ClassObject()); },
       [](IUnknown* factory) { factory->Release(); }},
      {"LockServer(FALSE)",
       [] {
         // A lock alone keeps the module, and with it its class object.
         IClassFactory* factory = ClassObject();
         if (factory == nullptr) return static_cast<IUnknown*>(nullptr);
         EXPECT_EQ(factory->LockServer(TRUE), S_OK);
         factory->Release();
         return static_cast<IUnknown*>(factory);
       },
       [](IUnknown* factory) {
         EXPECT_EQ(static_cast<IClassFactory*>(factory)->LockServer(FALSE), S_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IUnknown* taken = c.take();
    ASSERT_NE(taken, nullptr);

    g_held = false;
    g_callsSinceHeld = 0;
    std::atomic<bool> released{false};
    Clock::time_point unloadedAt{};
    std::thread freeing([&] {
      const Clock::time_point bound = Clock::now() + std::chrono::seconds(30);
      while (Clock::now() < bound) {
        const bool held = g_held;
        CoFreeUnusedLibraries();
        CoFreeUnusedLibrariesEx(kDelayMs, 0);
        if (held) ++g_callsSinceHeld;
        if (released && !ComponentLoaded()) {
          unloadedAt = Clock::now();
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    g_armed = true;
    c.giveBack(taken);
    released = true;
    freeing.join();

    EXPECT_TRUE(g_held) << "the releasing thread was not held";
    EXPECT_GE(g_callsSinceHeld.load(), kCallsWhileHeld);
    ASSERT_NE(unloadedAt, Clock::time_point{}) << "the component is still loaded";
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(unloadedAt - g_givenBackAt.load());
    // In milliseconds, from giving back the last lock to the unload.
    EXPECT_GE(waited.count(), std::chrono::milliseconds(kDelayMs).count());
  }
}

}  // namespace
}  // namespace varnel_test
