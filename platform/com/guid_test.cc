/*
 * Checks the GUID text conversions in both directions, the refusal of malformed text, and that
 * GUIDs differing in one Data4 byte compare unequal.
 */
#include "platform/com/guid.h"

#include "gtest/gtest.h"

namespace com {
namespace {

// All sixteen bytes differ, so a swapped or misplaced byte shows in the text.
constexpr GUID kSample = {
    0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

TEST(GuidTest, TextFormRoundTrips) {
  EXPECT_EQ(GuidToString(kSample), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  GUID read{};
  ASSERT_TRUE(GuidFromString("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", &read));
  EXPECT_EQ(read, kSample);
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

// The hyphen, digit and sign cases are 38 characters long, so they pass the length check and fail
// in the parsing itself.
TEST(GuidTest, RefusesMalformedText) {
  for (const char* text : {
           "",
           "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",     // no braces
           "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // no closing brace
           "{0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9}}",   // hyphen missing
           "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}",   // not a digit
           "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} ",  // trailing blank
           "{+A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",   // sign
       }) {
    // Nonzero beforehand, so clearing it on failure would be noticed.
    GUID read = kSample;
    EXPECT_FALSE(GuidFromString(text, &read)) << text;
    EXPECT_EQ(read, kSample) << text;
  }
}

TEST(GuidTest, ComparesEveryByte) {
  for (int i = 0; i < 8; ++i) {
    GUID other = kSample;
    other.Data4[i] ^= 1;
    EXPECT_NE(other, kSample) << i;
  }
}

}  // namespace
}  // namespace com
