// Calls through the shared library's exports, as a merchant's program makes them.
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/fresh_process.h"

namespace {

TEST(ApiTest, FreshLibraryHasNoMorePagesAndFreeBufferTakesNull) {
  SANDBOX_NEEDS_FRESH_PROCESS(sandbox::FirstTestOfProcess(), "the library as it was loaded");
  EXPECT_EQ(HasNextPage(), 0);
  EXPECT_EQ(FreeBuffer(nullptr), 0);
  EXPECT_STREQ(GetLastErr(0), "Success");
}

TEST(ApiTest, SetOptionsRejectsNullHost) {
  EXPECT_EQ(SetOptions(nullptr, "443", nullptr), 6);
  EXPECT_STREQ(GetLastErr(6), "Inputed parameters are not correct");
  EXPECT_EQ(SetOptions("127.0.0.1", nullptr, nullptr), 0);
}

}  // namespace
