// Objects of the component served by several of its files at once, as when
// an update is registered at another path while objects of the first file
// live: all of them call the one client library of the process, which keeps
// one error text, so no two of their calls may be inside it at once.
//
// This executable's GetLastErr stands in front of the library's (the
// executable exports it, so the component's calls reach it first): it counts
// the calls that begin while another is inside, and stays inside a while
// after the library's call, as a preemption would, before the caller copies
// the text.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"

namespace varnel_test {
namespace {

std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};

}  // namespace
}  // namespace varnel_test

extern "C" const char* GetLastErr(int code) {
  static const auto library =
      reinterpret_cast<const char* (*)(int)>(dlsym(RTLD_NEXT, "GetLastErr"));
  if (varnel_test::g_inside.fetch_add(1) > 0) ++varnel_test::g_overlaps;
  const char* text = library(code);
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  --varnel_test::g_inside;
  return text;
}

namespace varnel_test {
namespace {

constexpr int kCalls = 300;

struct Case {
  const char* name;
  int files;    // of the component, each a file of its own
  int threads;  // each calling through an object of its own, made from file thread % files
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LibraryLockTest : public ComponentTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LibraryLockTest, NoTwoCallsAreInsideTheLibraryAtOnce) {
  const Case& c = GetParam();
  const sandbox::TempDir dir;
  std::vector<Ptr<IMelvane>> objects(c.threads);
  for (int f = 0; f < c.files; ++f) {
    // The class registered at the next file, and its objects made from it.
    const std::string file = WriteComponentCopy(dir, "libVarnel-" + std::to_string(f) + ".so");
    ASSERT_EQ(com::RegisterServer(file.c_str()), S_OK);
    for (int t = f; t < c.threads; t += c.files) {
      ASSERT_EQ(CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER, IID_IMelvane,
                                 objects[t].Out()),
                S_OK);
    }
  }
  // Each thread asks for the text of a code of its own.
  std::vector<std::u16string> texts(c.threads);
  for (int t = 0; t < c.threads; ++t) {
    com::Bstr text;
    ASSERT_EQ(objects[t]->exGetLastErr(static_cast<SHORT>(t), text.Out()), S_OK);
    texts[t] = std::u16string(text.view());
  }

  g_overlaps = 0;
  std::atomic<int> otherTexts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < c.threads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        com::Bstr text;
        if (objects[t]->exGetLastErr(static_cast<SHORT>(t), text.Out()) != S_OK ||
            text.view() != texts[t]) {
          ++otherTexts;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(g_overlaps.load(), 0) << "calls began while another was inside the library";
  EXPECT_EQ(otherTexts.load(), 0) << "calls gave another call's text";
}

INSTANTIATE_TEST_SUITE_P(Files, LibraryLockTest,
                         ::testing::Values(Case{"OneFile", 1, 2}, Case{"TwoFiles", 2, 2},
                                           Case{"ThreeFiles", 3, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace varnel_test
