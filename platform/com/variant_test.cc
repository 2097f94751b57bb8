/*
 * Checks who owns a string when variants are cleared, and what VariantChangeType yields for
 * integers, strings, references and a destination that is also the source. Integer conversions run
 * from a table that covers both edges of the 16-bit range and the upper edge of the 32-bit one.
 * The ownership checks rely partly on ASan, since a leak or double free would not fail an
 * expectation.
 */
#include "platform/com/variant.h"

#include "gtest/gtest.h"

namespace com {
namespace {

std::u16string Text(const VARIANT& v) { return {v.bstrVal, SysStringLen(v.bstrVal)}; }

TEST(VariantTest, ClearFreesAStringButNotWhatAReferenceReaches) {
  Variant target(u"kept");
  Variant ref = Variant::Ref(&target);
  EXPECT_EQ(VariantClear(&ref), S_OK);
  EXPECT_EQ(ref.vt, VT_EMPTY);
  EXPECT_EQ(Text(target), u"kept");
  EXPECT_EQ(VariantClear(&target), S_OK);  // freed once; ASan reports a double free or a leak
  EXPECT_EQ(target.vt, VT_EMPTY);
}

TEST(VariantTest, ClearRefusesUnknownTypes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = 7;  // a date: not a type of this runtime
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, 7);
}

// One conversion: from is converted to type to. When hr is a failure, value is not compared and
// only labels the message.
struct IntegerCase {
  VARTYPE to;
  Variant from;
  HRESULT hr;
  int value;
};

TEST(VariantTest, ConvertsToIntegers) {
  IntegerCase cases[] = {
      {VT_I2, Variant(70, VT_I4), S_OK, 70},
      {VT_I2, Variant(32767, VT_INT), S_OK, 32767},
      {VT_I2, Variant(-32768, VT_I4), S_OK, -32768},
      {VT_I2, Variant(32768, VT_I4), DISP_E_OVERFLOW, 0},
      {VT_I2, Variant(-32769, VT_INT), DISP_E_OVERFLOW, 0},
      {VT_INT, Variant(SHORT{-5}), S_OK, -5},
      {VT_I4, Variant(u" -120 "), S_OK, -120},
      {VT_INT, Variant(u"+2147483647"), S_OK, 2147483647},
      {VT_INT, Variant(u"2147483648"), DISP_E_OVERFLOW, 0},
      {VT_I4, Variant(u"99999999999999999999"), DISP_E_OVERFLOW, 0},
      {VT_I2, Variant(u"12a"), DISP_E_TYPEMISMATCH, 0},
      {VT_I2, Variant(u""), DISP_E_TYPEMISMATCH, 0},
      {VT_I2, Variant::NullString(), DISP_E_TYPEMISMATCH, 0},
      {VT_I2, Variant(), S_OK, 0},
  };
  for (IntegerCase& c : cases) {
    // Starts with a value that none of the cases produces, so a failed conversion that wrote to
    // out would show.
    Variant out(SHORT{999});
    EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr) << c.value;
    if (c.hr == S_OK) {
      EXPECT_EQ(out.vt, c.to);
      EXPECT_EQ(c.to == VT_I2 ? out.iVal : out.intVal, c.value);
    } else {
      EXPECT_EQ(out.vt, VT_I2);  // unchanged on failure
      EXPECT_EQ(out.iVal, 999);
    }
  }
}

TEST(VariantTest, ConvertsToStrings) {
  Variant out;
  Variant number(-42, VT_INT);
  ASSERT_EQ(VariantChangeType(&out, &number, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(out), u"-42");
  Variant empty;
  ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_BSTR), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  // VT_EMPTY must give a real zero-length string, not the null one that NullString gives below;
  // Text alone could not tell them apart.
  EXPECT_NE(out.bstrVal, nullptr);
  EXPECT_EQ(Text(out), u"");
  Variant null = Variant::NullString();
  ASSERT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), S_OK);
  EXPECT_EQ(out.bstrVal, nullptr);
  // VT_NULL is refused, unlike VT_EMPTY, which converts to an empty string or 0.
  VARIANT nothing;
  VariantInit(&nothing);
  nothing.vt = VT_NULL;
  EXPECT_EQ(VariantChangeType(&out, &nothing, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

TEST(VariantTest, ReadsThroughReferencesAndConvertsInPlace) {
  SHORT small = 12;
  // Points straight at a SHORT, so the value is read through piVal and not through another
  // variant.
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I2;
  ref.piVal = &small;
  Variant out;
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(out), u"12");

  Variant inner(u"77");
  // Two steps are combined here: the reference leads to a string, which is then parsed as a
  // number.
  Variant outer = Variant::Ref(&inner);
  Variant number;
  ASSERT_EQ(VariantChangeType(&number, &outer, 0, VT_I4), S_OK);
  EXPECT_EQ(number.lVal, 77);

  Variant self(u"31");
  ASSERT_EQ(VariantChangeType(&self, &self, 0, VT_I2), S_OK);  // the string is freed
  EXPECT_EQ(self.vt, VT_I2);
  EXPECT_EQ(self.iVal, 31);
  // The way back: self now holds a number, and a new string replaces it.
  ASSERT_EQ(VariantChangeType(&self, &self, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Text(self), u"31");
}

}  // namespace
}  // namespace com
