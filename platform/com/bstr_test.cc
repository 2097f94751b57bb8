/*
 * Checks the memory layout of a BSTR, its null, embedded-zero and oversize cases, and the
 * ownership rules of Bstr. Strings from the raw functions are either freed by hand or given to a
 * Bstr through Attach.
 */
#include "platform/com/bstr.h"

#include <cstdint>
#include <cstring>

#include "gtest/gtest.h"

namespace com {
namespace {

TEST(BstrTest, KeepsItsByteLengthBeforeTheText) {
  BSTR s = SysAllocString(u"\u6d4b\u8bd5ab");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - 4, 4);
  // Four UTF-16 units of two bytes each; the closing zero is not counted.
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(s[4], 0);
  SysFreeString(s);
}

TEST(BstrTest, NullIsTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_TRUE(Bstr().view().empty());
}

TEST(BstrTest, CountsEmbeddedZerosAndZeroFillsWithoutText) {
  const char16_t text[] = {u'a', 0, u'b'};
  Bstr copy = Bstr::Attach(SysAllocStringLen(text, 3));
  EXPECT_EQ(copy.view(), std::u16string_view(text, 3));
  Bstr zeros = Bstr::Attach(SysAllocStringLen(nullptr, 2));
  EXPECT_EQ(zeros.view(), std::u16string_view(u"\0\0", 2));
}

TEST(BstrTest, RefusesLengthsPastItsPrefix) {
  // This many characters would take 4294967296 bytes, one more than a 32-bit count can hold.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
}

TEST(BstrTest, OwnerFreesAndHandsOver) {
  Bstr a(u"first");
  *a.Out() = SysAllocString(u"second");  // the first is freed (ASan would see a leak)
  Bstr b(std::move(a));
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(b.view(), u"second");
  // After Detach the test owns the string and has to free it itself.
  BSTR raw = b.Detach();
  EXPECT_EQ(b.get(), nullptr);
  SysFreeString(raw);
}

}  // namespace
}  // namespace com
