// The type library and the other resources the component carries, and the
// type information its objects report, which describes the code that serves
// them.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/codepage.h"
#include "platform/com/resources.h"
#include "platform/com/typelib.h"

namespace varnel_test {
namespace {

// One expected parameter, compared for equality with what the type library reports, so vt and
// flags must hold exactly the bits expected and no others. An unnamed parameter still needs its
// row: it takes a place in the parameter count and in the list of names.
struct Param {
  const char* name;  // "" for an unnamed one
  VARTYPE vt;
  USHORT flags;
};

// One expected method. The id is compared with the reported one and is also the key by which the
// test asks for the documentation and names; the row's place in the table stands for the slot in
// the virtual table. The params include the one marked as the return value, since the library
// counts it like the others.
struct Method {
  MEMBERID id;
  const char* name;
  const char* help;
  std::vector<Param> params;
};

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kOut = PARAMFLAG_FOUT;
// Both bits are needed, because the flags are compared as a whole: a return value is an out
// parameter that is marked as the result too.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
constexpr VARTYPE kBstr = VT_BSTR;
constexpr VARTYPE kShortPtr = VT_BYREF | VT_I2;
constexpr VARTYPE kVariantPtr = VT_BYREF | VT_VARIANT;

// The last parameter of the methods that hand back a status. The others spell out their own
// ending: exGetLastErr gives a string, exGenMerchantCode a variant, exHasNextPage an unnamed
// short, and exPageReset has no parameters at all.
const Param kStatus = {"nStatus", kShortPtr, kRetval};

// What the type information of IMelvane gives for each method, in the order
// of the virtual table: its dispatch identifier, name and help string, and
// each parameter's name, type and direction.
const std::vector<Method>& Methods() {
  // Built on the first call and kept for the life of the process, so references into it stay
  // valid. Order matters: row i is checked against function i of the interface, so row 0 must be
  // the method with identifier 1 and row 24 the one with 25. A row put in or moved out of place
  // shifts every check after it.
  static const std::vector<Method> methods = {
      {1,
       "exGetLastErr",
       "Get last error message",
       {{"isNo", VT_I2, kIn}, {"pErr", VT_BYREF | VT_BSTR, kRetval}}},
      {2,
       "exCancelOrder",
       "Cancel one order",
       {{"pszCoNo", kBstr, kIn}, {"pszBillNo", kBstr, kIn}, {"pszRefNo", kBstr, kIn}, kStatus}},
      {3,
       "exCheckInfoFromBank",
       "Check whether the notice message from bank is trusted or not",
       {{"pszPublickeyFilePath", kBstr, kIn}, {"pszMsg", kBstr, kIn}, kStatus}},
      {4,
       "exLoginC",
       "This function should be invoked to login",
       {{"pszBranchID", kBstr, kIn}, {"pszCoNo", kBstr, kIn}, {"pszPwd", kBstr, kIn}, kStatus}},
      {5, "exLogout", "When you complete task,this function should be invoked", {kStatus}},
      {6,
       "exQuerySettledOrder",
       "Get settled order information",
       {{"pszBeginDate", kBstr, kIn},
        {"pszEndDate", kBstr, kIn},
        {"ppszBuf", kVariantPtr, kOut},
        kStatus}},
      {7,
       "exQueryUnsettledOrder",
       "Get unsettled order information",
       {{"ppszBuf", kVariantPtr, kOut}, kStatus}},
      {8,
       "exSetOptions",
       "Set Web server and proxy properties",
       {{"pszHttpServer", kBstr, kIn}, {"pszProxyIP", kBstr, kIn}, kStatus}},
      {9,
       "exSettleOrder",
       "Settle one order",
       {{"pszCoNo", kBstr, kIn}, {"pszBillNo", kBstr, kIn}, {"pszRefNo", kBstr, kIn}, kStatus}},
      {10,
       "exSettlePartOrder",
       "Settle part of order",
       {{"pszCoNo", kBstr, kIn},
        {"pszBillNo", kBstr, kIn},
        {"pszRefNo", kBstr, kIn},
        {"pszPartAmount", kBstr, kIn},
        kStatus}},
      {11, "exPageReset", "Reset page controller", {}},
      {12,
       "exQueryUnsettledOrderByPage",
       "get a page of unsettled order",
       {{"count", VT_INT, kIn}, {"", kVariantPtr, kOut}, kStatus}},
      {13,
       "exQuerySettledOrderByPage",
       "get a page of settled order within a period",
       {{"startDate", kBstr, kIn},
        {"endDate", kBstr, kIn},
        {"count", VT_INT, kIn},
        {"", kVariantPtr, kOut},
        kStatus}},
      {14,
       "exQueryTransactByPage",
       "get a page of settled order of a day",
       {{"inDate", kBstr, kIn}, {"count", VT_INT, kIn}, {"", kVariantPtr, kOut}, kStatus}},
      {15, "exHasNextPage", "get Page Status", {{"", kShortPtr, kRetval}}},
      {16,
       "exQueryTransact",
       "get a page of settled order of a day",
       {{"inDate", kBstr, kIn}, {"", kVariantPtr, kOut}, kStatus}},
      {17,
       "exGenMerchantCode",
       "generate merchant code",
       {{"bKey", kBstr, kIn},
        {"bDate", kBstr, kIn},
        {"bBranchID", kBstr, kIn},
        {"bCono", kBstr, kIn},
        {"bBillno", kBstr, kIn},
        {"bAmount", kBstr, kIn},
        {"bMerchantPara", kBstr, kIn},
        {"bMerchantUrl", kBstr, kIn},
        {"bPayer", kBstr, kIn},
        {"bPayee", kBstr, kIn},
        {"bIP", kBstr, kIn},
        {"bGoodType", kBstr, kIn},
        {"bReserved", kBstr, kIn},
        {"bMerchantCode", kVariantPtr, kRetval}}},
      {18,
       "exCheckSignatureFromBank",
       "method exCheckSignatureFromBank",
       {{"pszPublickeyFilePath", kBstr, kIn},
        {"pszData", kBstr, kIn},
        {"pszSignature", kBstr, kIn},
        kStatus}},
      {19,
       "exQuerySingleOrder",
       "method exQuerySingleOrder",
       {{"pszDate", kBstr, kIn},
        {"pszBillNo", kBstr, kIn},
        {"ppszBuf", kVariantPtr, kOut},
        kStatus}},
      {20,
       "exQuerySettledOrderBySettleDate",
       "method exQuerySettledOrderBySettleDate",
       {{"strBeginDate", kBstr, kIn},
        {"strEndDate", kBstr, kIn},
        {"pBuf", kVariantPtr, kOut},
        kStatus}},
      {21,
       "exQuerySettledOrderBySettleDateByPage",
       "method exQuerySettledOrderBySettleDateByPage",
       {{"strBeginDate", kBstr, kIn},
        {"strEndDate", kBstr, kIn},
        {"iCount", VT_INT, kIn},
        {"pBuf", kVariantPtr, kOut},
        kStatus}},
      {22,
       "exQueryRefund",
       "method exQueryRefund",
       {{"bstrBeginDate", kBstr, kIn},
        {"bstrEndDate", kBstr, kIn},
        {"pBuf", kVariantPtr, kOut},
        kStatus}},
      {23,
       "exQueryRefundByPage",
       "method exQueryRefundByPage",
       {{"bstrBeginDate", kBstr, kIn},
        {"bstrEndDate", kBstr, kIn},
        {"iCount", VT_INT, kIn},
        {"pBuf", kVariantPtr, kOut},
        kStatus}},
      {24,
       "exQuerySingleOrderSpecial",
       "method exQuerySingleOrderSpecial",
       {{"pszDate", kBstr, kIn},
        {"pszBillNo", kBstr, kIn},
        {"ppszBuf", kVariantPtr, kOut},
        kStatus}},
      {25,
       "exRefundOrder",
       "method exRefundOrder",
       {{"bstrDate", kBstr, kIn},
        {"bstrBillNo", kBstr, kIn},
        {"bstrAmount", kBstr, kIn},
        {"bstrDesc", kBstr, kIn},
        {"bstrKey", kBstr, kIn},
        kStatus}},
  };
  return methods;
}

// Brings a reported string to the encoding of the literals it is compared with. The text stays
// owned by the caller's Bstr.
std::string Utf8(const com::Bstr& text) { return com::ToUtf8(text.view()); }

class TypeLibraryTest : public ::testing::Test {
 protected:
  // Reads the library straight from the component's file. A failed assertion here keeps the test
  // body from running, so the tests use lib_ without checking it.
  void SetUp() override { ASSERT_EQ(LoadTypeLib(VARNEL_PATH, lib_.Put()), S_OK); }
  Ptr<ITypeLib> lib_;
};

TEST_F(TypeLibraryTest, DescribesTheLibrary) {
  const TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_VARNELLib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 0x0409u);
  EXPECT_EQ(attr->syskind, SYS_WIN32);
  com::Bstr name, help;
  // Index -1 asks for the name and help of the library itself instead of one of its types.
  ASSERT_EQ(lib_->GetDocumentation(-1, name.Out(), help.Out()), S_OK);
  EXPECT_EQ(Utf8(name), "VARNELLib");
  EXPECT_EQ(Utf8(help), "Varnel 1.0 Type Library");
  // The class and its interface, and nothing else.
  EXPECT_EQ(lib_->GetTypeInfoCount(), 2u);
}

TEST_F(TypeLibraryTest, DescribesTheCreatableClass) {
  Ptr<ITypeInfo> coclass;
  ASSERT_EQ(lib_->GetTypeInfoOfGuid(CLSID_Melvane, coclass.Put()), S_OK);
  const TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  // Compared as a whole, so a further flag on the class, such as one that hides it, fails the test
  // too.
  EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FCANCREATE);
  com::Bstr name, help;
  ASSERT_EQ(coclass->GetDocumentation(MEMBERID_NIL, name.Out(), help.Out()), S_OK);
  EXPECT_EQ(Utf8(name), "Melvane");
  EXPECT_EQ(Utf8(help), "Melvane Class");
  // Asserted because entry 0 is asked for next.
  ASSERT_EQ(attr->cImplTypes, 1);
  INT flags = 0;
  Ptr<ITypeInfo> implemented;
  ASSERT_EQ(coclass->GetImplType(0, &flags, implemented.Put()), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  // From here attr describes the interface; what the test needs of the class's attributes has to
  // be read before this line.
  ASSERT_EQ(implemented->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IMelvane);
}

TEST_F(TypeLibraryTest, DescribesEveryMethodOfTheInterface) {
  Ptr<ITypeInfo> info;
  ASSERT_EQ(lib_->GetTypeInfoOfGuid(IID_IMelvane, info.Put()), S_OK);
  const TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // The dual interface is described from its virtual table side, which is why the status shows up
  // as a return value parameter and why the inherited functions are left out of cFuncs.
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
  com::Bstr name, help;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), help.Out()), S_OK);
  EXPECT_EQ(Utf8(name), "IMelvane");
  EXPECT_EQ(Utf8(help), "IMelvane Interface");
  // Stops the test on a mismatch, since the loop runs to cFuncs and uses the same index in
  // Methods().
  ASSERT_EQ(attr->cFuncs, Methods().size());
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    const Method& m = Methods()[i];
    SCOPED_TRACE(m.name);
    const FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, m.id);
    // After IUnknown's three and IDispatch's four functions.
    EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + i) * sizeof(void*)));
    // Must hold before the loop below reads the reported parameters by index.
    ASSERT_EQ(f->cParams, static_cast<SHORT>(m.params.size()));
    ASSERT_EQ(info->GetDocumentation(m.id, name.Out(), help.Out()), S_OK);
    EXPECT_EQ(Utf8(name), m.name);
    EXPECT_EQ(Utf8(help), m.help);
    // One place for the method's own name and one for each parameter: exCancelOrder has four
    // parameters, so five names are expected.
    std::vector<BSTR> names(m.params.size() + 1);
    UINT count = 0;
    ASSERT_EQ(info->GetNames(m.id, names.data(), static_cast<UINT>(names.size()), &count), S_OK);
    ASSERT_EQ(count, names.size());
    // The caller owns the strings given back. The method's name was compared above, so it is only
    // freed here; the parameter names are handed to a Bstr each in the loop.
    SysFreeString(names[0]);
    for (size_t p = 0; p < m.params.size(); ++p) {
      EXPECT_EQ(Utf8(com::Bstr::Attach(names[p + 1])), m.params[p].name) << p;
      EXPECT_EQ(f->lprgelemdescParam[p].vt, m.params[p].vt) << p;
      EXPECT_EQ(f->lprgelemdescParam[p].wParamFlags, m.params[p].flags) << p;
    }
  }
}

// IMelvane's help text as the component carries it, and another of the same
// length, for a file that differs from the component in its type
// information alone.
constexpr std::string_view kHelp = "IMelvane Interface";
// Both texts are 18 characters long, so one can take the other's place in a copy of the file
// without moving anything after it.
constexpr std::string_view kOtherHelp = "Another help text!";

// The help text of IMelvane as an object reports it.
std::string ReportedHelp(IDispatch* object) {
  Ptr<ITypeInfo> info;
  // A failure comes back as text instead of an assertion, as a function that returns a value
  // cannot use ASSERT. That text matches neither help string, so the caller's comparison fails and
  // shows the result code.
  const HRESULT hr = object->GetTypeInfo(0, 0x0409, info.Put());
  if (FAILED(hr)) return "(no type information: " + std::to_string(hr) + ")";
  com::Bstr help;
  EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, help.Out()), S_OK);
  return Utf8(help);
}

// Objects made, each with the help text that the file of its code carries.
using Made = std::vector<std::pair<Ptr<IDispatch>, std::string_view>>;

using TypeInformationTest = ComponentTest;

TEST_F(TypeInformationTest, DescribesTheCodeThatServesTheObject) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    Made (*make)(const sandbox::TempDir& dir);
  };
  const Case cases[] = {
      {"the type library not registered",
       [](const sandbox::TempDir& dir) {
         const std::string file = WriteComponentCopy(dir, "libVarnel.so");
         EXPECT_EQ(com::RegisterServer(file.c_str()), S_OK);
         // The class stays registered, so the object can still be created, but its type
         // information can no longer be found through the library's registration.
         EXPECT_EQ(UnRegisterTypeLib(LIBID_VARNELLib, 1, 0, 0x0409, SYS_WIN32), S_OK);
         Made made;
         made.emplace_back(CreateObject(), kHelp);
         return made;
       }},
      {"the class and its type library registered again at another file",
       [](const sandbox::TempDir& dir) {
         const std::string first = WriteComponentCopy(dir, "libVarnel.so");
         const std::string update = WriteComponentCopy(dir, "libVarnel-2.so", kHelp, kOtherHelp);
         Made made;
         EXPECT_EQ(com::RegisterServer(first.c_str()), S_OK);
         // This object stays alive in made while the registration moves to the other file. It must
         // go on reporting the text of its own code, whatever the registry names by then.
         made.emplace_back(CreateObject(), kHelp);
         EXPECT_EQ(com::RegisterServer(update.c_str()), S_OK);
         made.emplace_back(CreateObject(), kOtherHelp);
         return made;
       }},
      {"the file replaced at its path after the component was let go",
       [](const sandbox::TempDir& dir) {
         const std::string file = WriteComponentCopy(dir, "libVarnel.so");
         EXPECT_EQ(com::RegisterServer(file.c_str()), S_OK);
         // The object is released at the end of this statement, so nothing keeps the component in
         // use when the unused libraries are freed next.
         EXPECT_TRUE(CreateObject());
         FreeUnusedTwice(0);
         const std::string update = WriteComponentCopy(dir, "libVarnel.so.new", kHelp, kOtherHelp);
         // Renaming puts a new file at the path and leaves the old one's contents untouched for
         // whoever still has it mapped; writing over the old file would change them.
         EXPECT_EQ(std::rename(update.c_str(), file.c_str()), 0);
         // The loader serves the path with the code it still holds.
         Made made;
         // The original text is expected although the file now at the path carries the other one.
         made.emplace_back(CreateObject(), kHelp);
         return made;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sandbox::TempDir dir;
    // Declared after dir, so the objects are released before the directory object is destroyed.
    const Made made = c.make(dir);
    for (const auto& [object, help] : made) {
      // A failed creation leaves a null pointer, which the next lines would use.
      ASSERT_TRUE(object);
      EXPECT_EQ(ReportedHelp(object.get()), help);
      EXPECT_EQ(Script(object.get()).Call(u"exPageReset").hr, S_OK);
    }
  }
}

TEST(ResourcesTest, CarriesItsStringsAndVersion) {
  // A resource that is not found gives an empty optional, which compares unequal to the text, so
  // the check fails without reading a missing value.
  EXPECT_EQ(com::FindModuleResource(VARNEL_PATH, "STRING", 100), "Varnel");
  EXPECT_EQ(com::FindModuleResource(VARNEL_PATH, "STRING", 101), "Melvane Class");
  const std::optional<std::string> version = com::FindModuleResource(VARNEL_PATH, "VERSION", 1);
  ASSERT_TRUE(version);
  // Each line is looked for on its own, so their order is free. The line break at the end fixes
  // where the value stops: "1, 0, 0, 10" would not pass for "1, 0, 0, 1".
  for (const char* line :
       {"FileVersion=1, 0, 0, 1\n", "ProductVersion=1, 0, 0, 1\n",
        "FileDescription=Varnel Module\n", "ProductName=Varnel Module\n", "InternalName=Varnel\n",
        "OLESelfRegister=\n", "Translation=0409 04B0\n"}) {
    EXPECT_NE(version->find(line), std::string::npos) << line;
  }
  const std::optional<std::string> script = com::FindModuleResource(VARNEL_PATH, "REGISTRY", 102);
  ASSERT_TRUE(script);
  // The script must carry the placeholder, quotes included, and not a fixed path.
  EXPECT_NE(script->find("'%MODULE%'"), std::string::npos);
}

}  // namespace
}  // namespace varnel_test
