/*
 * Tests type libraries from end to end: loading them from a module, describing their types,
 * calling methods through ITypeInfo::Invoke, registering them in a store and parsing their source
 * text. The calls go to C++ objects written here, Tester and Wide, whose virtual functions must
 * stand in the order their library text gives. TesterLibTest loads the tester module's library for
 * each of its tests, and its Call helper puts the arguments into the order Invoke expects. The
 * registration tests work on a TestStore and read it back, and the parser tests compare messages
 * and line numbers.
 */
#include "platform/com/typelib.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/resources.h"
#include "platform/com/testing/test_store.h"
#include "typelib_source.h"

namespace com {
namespace {

// The uuid that the tester module's library carries; the registry keys expected below are built
// from it.
constexpr GUID kLibId = {
    0x1202FF13, 0x8A16, 0x4149, {0x92, 0x94, 0xB2, 0xE9, 0x95, 0x6C, 0x51, 0x93}};
// Also written as the uuid of IWide in the text that CallsFunctionsWithManyParameters builds,
// which is why that test looks its interface up by this constant.
constexpr IID kTesterIid = {
    0x999106DF, 0x8034, 0x4A5F, {0xB9, 0x0D, 0x17, 0x0D, 0x99, 0x83, 0xDD, 0x89}};

// The interface that tester.typelib describes, in the same order.
class ITester : public IDispatch {
 public:
  // Invoke reaches these functions by their place in the virtual table, so moving one here without
  // moving it in the library's text would call the wrong function.
  virtual HRESULT Echo(BSTR text, BSTR* copy) = 0;
  virtual HRESULT Add(SHORT a, INT b, LONG c, INT* sum) = 0;
  // status is the retval: it comes back as the call's result, while target and count are passed as
  // arguments.
  virtual HRESULT Fill(VARIANT* target, LONG* count, SHORT* status) = 0;
  // Has the identifier 7 although it is fourth, which shows that identifiers and places are
  // independent.
  virtual HRESULT Nothing() = 0;
  virtual HRESULT Fail() = 0;
  virtual HRESULT Pick(SHORT which, VARIANT* value) = 0;

 protected:
  // Not virtual, so it adds no entry to the table; protected, so no one deletes an object through
  // the interface.
  ~ITester() = default;
};

// An object of Interface whose IUnknown and IDispatch are not used: the tests
// call its type information directly.
template <class Interface>
class Undispatched : public Interface {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  // Nothing is counted: the objects are a fixture member and a local variable, and live as long as
  // their scope.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // These fail on purpose: a call that went through the object's own IDispatch instead of the type
  // information would show up as an error.
  HRESULT GetTypeInfoCount(UINT*) override { return E_FAIL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_FAIL; }
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return E_FAIL; }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    return E_FAIL;
  }
};

// Records what the calls received.
class Tester final : public Undispatched<ITester> {
 public:
  HRESULT Echo(BSTR text, BSTR* copy) override {
    // Keeps the caller's pointer, not a copy, so that a test can tell whether the same string
    // arrived. Once the call is over it is good for comparing only, as the string may have been
    // freed.
    echoed = text;
    *copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    return S_OK;
  }
  HRESULT Add(SHORT a, INT b, LONG c, INT* sum) override {
    *sum = a + b + c;
    return S_OK;
  }
  HRESULT Fill(VARIANT* target, LONG* count, SHORT* status) override {
    // Frees what the caller's variant held, so target must arrive initialised, if only as empty.
    VariantClear(target);
    target->vt = VT_BSTR;
    target->bstrVal = SysAllocString(u"filled");
    *count = 3;
    *status = 9;
    return S_OK;
  }
  HRESULT Nothing() override {
    ++nothingCalls;
    return S_OK;
  }
  HRESULT Fail() override { return E_OUTOFMEMORY; }
  // Unlike Fill, writes over value without clearing it, as is usual for a pure out parameter.
  HRESULT Pick(SHORT which, VARIANT* value) override {
    if (which == 0) {
      value->vt = VT_I4;
      value->lVal = 5;
    } else {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(u"picked");
    }
    return S_OK;
  }

  BSTR echoed = nullptr;
  // Lets a test prove that a refused call never reached the object.
  int nothingCalls = 0;
};

// v must hold a BSTR, as its vt is not looked at. A null string gives an empty text.
std::u16string Text(const VARIANT& v) { return {v.bstrVal, SysStringLen(v.bstrVal)}; }

// The tester library and its interface's type information.
class TesterLibTest : public ::testing::Test {
 protected:
  // If an assertion fails here, the test body is skipped but TearDown still runs, so it has to
  // cope with null pointers.
  void SetUp() override {
    ASSERT_EQ(LoadTypeLib(TESTER_PATH, &lib_), S_OK);
    ASSERT_EQ(lib_->GetTypeInfoOfGuid(kTesterIid, &info_), S_OK);
  }
  void TearDown() override {
    if (info_) info_->Release();
    if (lib_) lib_->Release();
  }

  // Invokes member id on the tester with args given first to last.
  HRESULT Call(MEMBERID id, std::vector<Variant> args, VARIANT* result, UINT* argErr = nullptr,
               WORD flags = DISPATCH_METHOD) {
    // DISPPARAMS holds arguments last to first: 1, 2, 3 are passed as 3, 2, 1. The copies are
    // plain VARIANTs that share their strings with args; args stays the owner and frees them when
    // Call returns.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // The result is an out parameter: what it held is the caller's to free.
    if (result != nullptr) VariantClear(result);
    // The cast matters because Invoke calls through the table of the very pointer it is given,
    // which has to be the described interface's.
    return info_->Invoke(static_cast<ITester*>(&tester_), id, flags, &params, result, nullptr,
                         argErr);
  }

  // One reference each, taken in SetUp and released in TearDown.
  ITypeLib* lib_ = nullptr;
  ITypeInfo* info_ = nullptr;
  Tester tester_;
};

TEST_F(TesterLibTest, DescribesTheLibraryAndItsTypes) {
  const TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, kLibId);
  EXPECT_EQ(attr->lcid, 0x0804u);
  EXPECT_EQ(attr->syskind, SYS_WIN32);
  EXPECT_EQ(attr->wMajorVerNum, 2);
  EXPECT_EQ(attr->wMinorVerNum, 3);
  Bstr name, help;
  ASSERT_EQ(lib_->GetDocumentation(-1, name.Out(), help.Out()), S_OK);
  EXPECT_EQ(name.view(), u"TESTERLib");
  EXPECT_EQ(help.view(), u"Tester 2.3 Type Library");
  ASSERT_EQ(lib_->GetTypeInfoCount(), 2u);

  const TYPEATTR* type = nullptr;
  ASSERT_EQ(info_->GetTypeAttr(&type), S_OK);
  EXPECT_EQ(type->typekind, TKIND_INTERFACE);
  EXPECT_EQ(type->wTypeFlags, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
  ASSERT_EQ(type->cFuncs, 6);
  // In the order of the functions, not of the identifiers; 4 is missing.
  const MEMBERID ids[] = {1, 2, 3, 7, 5, 6};
  for (UINT i = 0; i < 6; ++i) {
    const FUNCDESC* f = nullptr;
    ASSERT_EQ(info_->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, ids[i]);
    // Three functions of IUnknown and four of IDispatch come first, so the first method is in slot
    // 7. With pointers of 8 bytes Echo is at 56 and Pick, the sixth, at 96.
    EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + i) * sizeof(void*)));
  }
  const FUNCDESC* fill = nullptr;
  // An index, unlike the identifier 3 that GetNames takes for the same method further down.
  ASSERT_EQ(info_->GetFuncDesc(2, &fill), S_OK);
  ASSERT_EQ(fill->cParams, 3);
  EXPECT_EQ(fill->lprgelemdescParam[0].vt, VT_BYREF | VT_VARIANT);
  EXPECT_EQ(fill->lprgelemdescParam[1].vt, VT_BYREF | VT_I4);
  EXPECT_EQ(fill->lprgelemdescParam[2].wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
  // One more than needed: the method's name and its three parameters make four.
  BSTR names[5] = {};
  UINT count = 0;
  ASSERT_EQ(info_->GetNames(3, names, 5, &count), S_OK);
  ASSERT_EQ(count, 4u);
  // Attach takes the string over and so frees it; GetNames hands its strings to the caller.
  EXPECT_EQ(Bstr::Attach(names[0]).view(), u"Fill");
  EXPECT_EQ(Bstr::Attach(names[1]).view(), u"target");
  EXPECT_EQ(names[2], nullptr);  // unnamed
  EXPECT_EQ(Bstr::Attach(names[3]).view(), u"status");
  ASSERT_EQ(info_->GetDocumentation(1, name.Out(), help.Out()), S_OK);
  EXPECT_EQ(name.view(), u"Echo");
  EXPECT_EQ(help.view(), u"Hands the text back");

  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(lib_->GetTypeInfo(1, &coclass), S_OK);
  ASSERT_EQ(coclass->GetTypeAttr(&type), S_OK);
  EXPECT_EQ(type->typekind, TKIND_COCLASS);
  EXPECT_EQ(type->wTypeFlags, TYPEFLAG_FCANCREATE);
  ASSERT_EQ(type->cImplTypes, 1);
  INT flags = 0;
  ITypeInfo* implemented = nullptr;
  ASSERT_EQ(coclass->GetImplType(0, &flags, &implemented), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  // The very same object, not an equal one. It comes with a reference of its own, which is
  // released next.
  EXPECT_EQ(implemented, info_);
  implemented->Release();
  coclass->Release();
}

TEST_F(TesterLibTest, FindsMembersAndParametersByNameInAnyCase) {
  // The first name is the method's and the others are its parameters', in any order.
  const OLECHAR* names[] = {u"FILL", u"Status", u"target"};
  MEMBERID ids[3] = {};
  ASSERT_EQ(info_->GetIDsOfNames(const_cast<LPOLESTR*>(names), 3, ids), S_OK);
  EXPECT_EQ(ids[0], 3);
  // A parameter's identifier is its position from 0: status is the third, target the first.
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 0);
  // "Fil" is only the beginning of a name, and that is not enough to match.
  const OLECHAR* unknown[] = {u"Fil", u"x"};
  EXPECT_EQ(info_->GetIDsOfNames(const_cast<LPOLESTR*>(unknown), 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  const OLECHAR* badParam[] = {u"echo", u"nope"};
  EXPECT_EQ(info_->GetIDsOfNames(const_cast<LPOLESTR*>(badParam), 2, ids), DISP_E_UNKNOWNNAME);
  // The method's identifier is filled in even though the call fails over the parameter.
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(TesterLibTest, PassesStringsAsTheCallerGaveThem) {
  Variant result;
  std::vector<Variant> args;
  args.emplace_back(u"\u6d4b\u8bd5");
  // Taken before the move. Moving the vector hands over its buffer, so the string stays at the
  // same address; after the call only the address may be used.
  const BSTR given = args[0].bstrVal;
  ASSERT_EQ(Call(1, std::move(args), &result), S_OK);
  EXPECT_EQ(tester_.echoed, given);  // no copy on the way
  EXPECT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(Text(result), u"\u6d4b\u8bd5");

  std::vector<Variant> null;
  // A null string must arrive as null, not as an empty text.
  null.push_back(Variant::NullString());
  ASSERT_EQ(Call(1, std::move(null), &result), S_OK);
  EXPECT_EQ(tester_.echoed, nullptr);
  EXPECT_EQ(result.bstrVal, nullptr);

  Variant referenced(u"by reference");
  std::vector<Variant> ref;
  ref.emplace_back();
  // The argument only refers to the string; referenced goes on owning it. The method takes its
  // BSTR by value, so Invoke has to follow the reference.
  ref[0].vt = VT_BYREF | VT_BSTR;
  ref[0].pbstrVal = &referenced.bstrVal;
  ASSERT_EQ(Call(1, std::move(ref), &result), S_OK);
  EXPECT_EQ(Text(result), u"by reference");

  std::vector<Variant> number;
  // A number given for a BSTR parameter is converted to text.
  number.emplace_back(42, VT_I4);
  ASSERT_EQ(Call(1, std::move(number), &result), S_OK);
  EXPECT_EQ(Text(result), u"42");
}

TEST_F(TesterLibTest, ConvertsArgumentsAndNamesTheOneAtFault) {
  Variant result;
  std::vector<Variant> args;
  // The parameters are short, int and long: the first fits as it is, the second is a VT_I4 for a
  // VT_INT, and the third is a text to be read as a number. The sum is 1 + 2 + 3 = 6.
  args.emplace_back(SHORT{1});
  args.emplace_back(2, VT_I4);
  args.emplace_back(u"3");
  ASSERT_EQ(Call(2, std::move(args), &result), S_OK);
  EXPECT_EQ(result.vt, VT_INT);
  EXPECT_EQ(result.intVal, 6);

  struct Case {
    int a;              // a VT_I4 for the short parameter
    const char16_t* b;  // a text for the int parameter
    HRESULT hr;
    UINT argErr;  // index in rgvarg: the first argument is the last there
  };
  // 70000 is above 32767, the largest short, and 99999999999 is above the largest int. With three
  // arguments in reverse, a is at index 2 and b at index 1.
  const Case cases[] = {
      {70000, u"1", DISP_E_OVERFLOW, 2},
      {1, u"x", DISP_E_TYPEMISMATCH, 1},
      {1, u"99999999999", DISP_E_OVERFLOW, 1},
  };
  for (const Case& c : cases) {
    std::vector<Variant> bad;
    bad.emplace_back(c.a, VT_I4);
    bad.emplace_back(c.b);
    bad.emplace_back(3, VT_I4);
    // No valid index here, so an argErr that was never written would be noticed.
    UINT argErr = 99;
    EXPECT_EQ(Call(2, std::move(bad), &result, &argErr), c.hr) << c.a;
    EXPECT_EQ(argErr, c.argErr) << c.a;
  }
  // Add needs three arguments; its fourth parameter is the retval and is not counted among them.
  std::vector<Variant> two;
  two.emplace_back(SHORT{1});
  two.emplace_back(SHORT{2});
  EXPECT_EQ(Call(2, std::move(two), &result), DISP_E_BADPARAMCOUNT);
}

TEST_F(TesterLibTest, OutParametersReachTheCallersVariables) {
  Variant target(u"old text");  // the method clears it: ASan sees a leak otherwise
  LONG count = 0;
  std::vector<Variant> args;
  args.push_back(Variant::Ref(&target));
  args.emplace_back();
  // Points at the local count, so the method writes straight into it.
  args[1].vt = VT_BYREF | VT_I4;
  args[1].plVal = &count;
  Variant result;
  ASSERT_EQ(Call(3, std::move(args), &result), S_OK);
  EXPECT_EQ(Text(target), u"filled");
  EXPECT_EQ(count, 3);
  // The result takes the type of the retval: a SHORT* gives VT_I2.
  EXPECT_EQ(result.vt, VT_I2);
  EXPECT_EQ(result.iVal, 9);

  // Arguments that are not references: the values are dropped.
  std::vector<Variant> byValue;
  byValue.emplace_back(u"kept");
  byValue.emplace_back(7, VT_I4);
  // No place for the result either, so the retval has to be dropped along with the out values.
  ASSERT_EQ(Call(3, std::move(byValue), nullptr), S_OK);
}

TEST_F(TesterLibTest, HandsBackVariantResultsAndFailures) {
  Variant result;
  std::vector<Variant> one;
  one.emplace_back(SHORT{1});
  // For a VARIANT* retval the result is the method's variant itself, here a string, and not a
  // reference to it.
  ASSERT_EQ(Call(6, std::move(one), &result), S_OK);
  EXPECT_EQ(Text(result), u"picked");
  std::vector<Variant> dropped;
  dropped.emplace_back(SHORT{1});
  ASSERT_EQ(Call(6, std::move(dropped), nullptr), S_OK);  // freed by the call

  // Automation callers often cannot tell a call from a property read and set both flags; the
  // method must be found all the same.
  ASSERT_EQ(Call(7, {}, &result, nullptr, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
  // Nothing has no retval, so the result stays empty.
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(tester_.nothingCalls, 1);
  // The method's own failure comes back unchanged as the result of Invoke.
  EXPECT_EQ(Call(5, {}, &result), E_OUTOFMEMORY);
  EXPECT_EQ(tester_.nothingCalls, 1);
}

TEST_F(TesterLibTest, RefusesWhatItCannotCall) {
  Variant result;
  // The interface has a fourth method, but under the identifier 7; the lookup must go by
  // identifier, not by place.
  EXPECT_EQ(Call(4, {}, &result), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(7, {}, &result, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(info_->Invoke(static_cast<ITester*>(&tester_), 7, DISPATCH_METHOD, nullptr, &result,
                          nullptr, nullptr),
            E_INVALIDARG);
  Variant arg(SHORT{0});
  // One argument, and that one named: the last 1 in params is the count of named arguments.
  DISPID named = 0;
  DISPPARAMS params{&arg, &named, 1, 1};
  EXPECT_EQ(info_->Invoke(static_cast<ITester*>(&tester_), 6, DISPATCH_METHOD, &params, &result,
                          nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  // None of the refused calls to Nothing may have got as far as the object.
  EXPECT_EQ(tester_.nothingCalls, 0);
}

// An interface with more parameters than a call keeps on its stack.
class IWide : public IDispatch {
 public:
  // Twenty numbers and the retval, 21 parameters besides the object itself.
  virtual HRESULT Sum(INT a0, INT a1, INT a2, INT a3, INT a4, INT a5, INT a6, INT a7, INT a8,
                      INT a9, INT a10, INT a11, INT a12, INT a13, INT a14, INT a15, INT a16,
                      INT a17, INT a18, INT a19, INT* sum) = 0;

 protected:
  ~IWide() = default;
};

class Wide final : public Undispatched<IWide> {
 public:
  // Each argument weighted by its place, so that an order mixed up shows.
  HRESULT Sum(INT a0, INT a1, INT a2, INT a3, INT a4, INT a5, INT a6, INT a7, INT a8, INT a9,
              INT a10, INT a11, INT a12, INT a13, INT a14, INT a15, INT a16, INT a17, INT a18,
              INT a19, INT* sum) override {
    const INT all[] = {a0,  a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,
                       a10, a11, a12, a13, a14, a15, a16, a17, a18, a19};
    *sum = 0;
    // With a1 = 1 and a2 = 2 the two add 2 * 1 + 3 * 2 = 8; swapped they would add 7. A plain sum
    // would be the same both ways.
    for (INT i = 0; i < 20; ++i) *sum += (i + 1) * all[i];
    return S_OK;
  }
};

TEST(TypeLibTest, CallsFunctionsWithManyParameters) {
  // The smallest library that parses: all four required library statements, the import that the
  // base needs, and one dual interface.
  std::string text =
      "library L\nuuid {1202FF13-8A16-4149-9294-B2E9956C5193}\nversion 1.0\nlcid 0\n"
      "syskind win32\nimportlib stdole2.tlb\n"
      "interface IWide\nuuid {999106DF-8034-4A5F-B90D-170D9983DD89}\nbase IDispatch\n"
      "flags dual\nmethod 1 Sum\n";
  // One line for each parameter, a0 to a19, in the order of Sum's arguments.
  for (int i = 0; i < 20; ++i) text += "param in int a" + std::to_string(i) + "\n";
  text += "param out,retval int* sum\n";
  LibrarySource source;
  std::string error;
  ASSERT_TRUE(ParseTypeLibSource(text, &source, &error)) << error;
  ITypeLib* lib = nullptr;
  ASSERT_EQ(CreateTypeLib(std::move(source), &lib), S_OK);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kTesterIid, &info), S_OK);

  // Texts and shorts converted to int, each into a variable of the call's own.
  std::vector<Variant> reversed;
  INT expected = 0;
  // Runs downwards, so the list comes out last to first, as Invoke wants it, without being turned
  // round afterwards.
  for (int i = 19; i >= 0; --i) {
    // Even places pass a text with the last digit of i, odd ones a short with i itself. For i = 12
    // the text is "2" and adds 13 * 2 = 26; for i = 13 the short adds 14 * 13 = 182. The whole sum
    // is 1910.
    if (i % 2 == 0) {
      reversed.emplace_back(std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    } else {
      reversed.emplace_back(static_cast<SHORT>(i));
    }
    expected += (i + 1) * (i % 2 == 0 ? i % 10 : i);
  }
  // Plain copies that share their texts with reversed, which therefore has to live until the call
  // is over.
  std::vector<VARIANT> args(reversed.begin(), reversed.end());
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  Wide wide;
  Variant result;
  ASSERT_EQ(info->Invoke(static_cast<IWide*>(&wide), 1, DISPATCH_METHOD, &params, &result, nullptr,
                         nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_INT);
  EXPECT_EQ(result.intVal, expected);
  info->Release();
  lib->Release();
}

TEST(TypeLibTest, LoadFailsWithoutALibrary) {
  // Starts as something other than null, so that the check below proves the failed load cleared
  // it.
  ITypeLib* lib = reinterpret_cast<ITypeLib*>(1);
  EXPECT_EQ(LoadTypeLib("/nonexistent/module.so", &lib), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(lib, nullptr);
  EXPECT_EQ(LoadTypeLib(PLATFORM_COM_PATH, &lib), TYPE_E_CANTLOADLIBRARY);  // no resources
  // The process number in the name keeps test runs side by side from sharing the file.
  const std::string text = testing::TempDir() + "/not-a-module-" + std::to_string(getpid());
  // Has the look of a resource listing but is no module, so the load must fail just as for a
  // missing file.
  std::ofstream(text) << "COMRES 1\nTYPELIB 1 3\nabcEND\n";
  EXPECT_EQ(LoadTypeLib(text.c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
  std::remove(text.c_str());
}

TEST(TypeLibTest, ResourcesAreFoundByTypeAndNumber) {
  EXPECT_EQ(FindModuleResource(TESTER_PATH, "STRING", 7), "a text resource");
  // rfind with position 0 looks only at the very start, so this tests how the text begins.
  EXPECT_EQ(FindModuleResource(TESTER_PATH, "TYPELIB", 1)->rfind("# A library", 0), 0u);
  // Type and number must both match: STRING exists with 7 and TYPELIB with 1, but not the other
  // way round.
  EXPECT_EQ(FindModuleResource(TESTER_PATH, "STRING", 1), std::nullopt);
  EXPECT_EQ(FindModuleResource(TESTER_PATH, "TYPELIB", 7), std::nullopt);
  EXPECT_EQ(FindModuleResource(PLATFORM_COM_PATH, "STRING", 7), std::nullopt);
}

// Gives "(none)" for a missing key as for a missing value, so a failed comparison prints something
// readable instead of crashing on null.
std::string StoreValue(const RegistryKey& root, const std::string& path) {
  const RegistryKey* key = root.Find(path);
  const std::string* v = key ? key->Value("") : nullptr;
  return v ? *v : "(none)";
}

TEST(TypeLibTest, RegistrationIsFoundByVersionAndLocale) {
  TestStore store;
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(TESTER_PATH, &lib), S_OK);
  ASSERT_EQ(RegisterTypeLib(lib, TESTER_PATH, "/help"), S_OK);
  lib->Release();
  const std::string key = "TypeLib\\" + GuidToString(kLibId) + "\\2.3";
  RegistryKey root = store.Read();
  EXPECT_EQ(StoreValue(root, key), "Tester 2.3 Type Library");
  EXPECT_EQ(StoreValue(root, key + "\\FLAGS"), "0");
  EXPECT_EQ(StoreValue(root, key + "\\HELPDIR"), "/help");
  // The locale 0x0804 is written without its leading zero.
  EXPECT_EQ(StoreValue(root, key + "\\804\\win32"), TESTER_PATH);

  struct Case {
    WORD major, minor;
    LCID lcid;
    HRESULT hr;
  };
  // Only 2.3 is registered. A lower minor is served by it, a higher one is not, and the major must
  // be equal, whether the request is below or above.
  const Case cases[] = {
      {2, 0, 0x0804, S_OK},
      {2, 3, 0x0804, S_OK},
      {2, 4, 0x0804, TYPE_E_LIBNOTREGISTERED},
      {1, 0, 0x0804, TYPE_E_LIBNOTREGISTERED},
      {3, 0, 0x0804, TYPE_E_LIBNOTREGISTERED},
      {2, 0, 0x0409, S_OK},  // another locale falls back to the one registered
      {2, 0, 0, S_OK},
  };
  for (const Case& c : cases) {
    // Stays null in the cases that fail, where there is nothing to release.
    ITypeLib* found = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kLibId, c.major, c.minor, c.lcid, &found), c.hr)
        << c.major << "." << c.minor << " " << c.lcid;
    if (found) found->Release();
  }

  // Needs the exact version, unlike loading, where 2.0 would do.
  ASSERT_EQ(UnRegisterTypeLib(kLibId, 2, 3, 0x0804, SYS_WIN32), S_OK);
  root = store.Read();
  // With its only file gone, the version and the library's key go as well, but the TypeLib key
  // above them stays.
  EXPECT_EQ(root.Find("TypeLib\\" + GuidToString(kLibId)), nullptr);
  EXPECT_NE(root.Find("TypeLib"), nullptr);
  // The second time there is nothing left to remove, and that is reported.
  EXPECT_EQ(UnRegisterTypeLib(kLibId, 2, 3, 0x0804, SYS_WIN32), TYPE_E_LIBNOTREGISTERED);
  ITypeLib* gone = nullptr;
  EXPECT_EQ(LoadRegTypeLib(kLibId, 2, 0, 0x0804, &gone), TYPE_E_LIBNOTREGISTERED);
}

TEST(TypeLibTest, UnregisteringOneLocaleKeepsTheOthers) {
  TestStore store;
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(TESTER_PATH, &lib), S_OK);
  // A null help directory is allowed.
  ASSERT_EQ(RegisterTypeLib(lib, TESTER_PATH, nullptr), S_OK);
  lib->Release();
  const std::string key = "TypeLib\\" + GuidToString(kLibId) + "\\2.3";
  // Written into the store by hand, because the tester library has a single locale and registering
  // it again would only repeat the 804 key.
  ASSERT_EQ(Registry::Update([&](RegistryKey& root) {
              root.Create(key + "\\0\\win32")->SetValue("", TESTER_PATH);
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(UnRegisterTypeLib(kLibId, 2, 3, 0x0804, SYS_WIN32), S_OK);
  const RegistryKey root = store.Read();
  EXPECT_EQ(root.Find(key + "\\804"), nullptr);
  // The version key must survive as well, since this path runs through it.
  EXPECT_NE(root.Find(key + "\\0\\win32"), nullptr);
}

TEST(TypeLibSourceTest, ReportsTheLineAtFault) {
  const std::string head =
      "library L\nuuid {1202FF13-8A16-4149-9294-B2E9956C5193}\nversion 1.0\nlcid 0\n"
      "syskind win32\nimportlib stdole2.tlb\n";
  const std::string itf =
      "interface I\nuuid {999106DF-8034-4A5F-B90D-170D9983DD89}\nbase "
      "IDispatch\nflags dual\n";
  struct Case {
    std::string text;
    // A part of the message, not the whole of it.
    std::string error;
  };
  // Expected texts without a line number belong to faults found only after the last line. Each
  // case breaks one rule and keeps to the others as far as the parser gets, because the first
  // fault ends the parsing.
  const Case cases[] = {
      {"uuid {1202FF13-8A16-4149-9294-B2E9956C5193}\n", "line 1: a statement before"},
      {"library L\n", "lacks its uuid"},
      {head + "version 1\n", "line 7: a version other than"},
      {head + "helpstring \"open\n", "line 7: a text without its closing quote"},
      {head + itf + "method 1 A\nmethod 1 B\n", "line 12: a second method with the identifier"},
      {head + itf + "method 1 A\nmethod 2 a\n", "line 12: a second method named"},
      {head + itf + "method 1 A\nparam in BSTR* x\n", "line 12: an in parameter by pointer"},
      {head + itf + "method 1 A\nparam out short x\n", "line 12: an out parameter by value"},
      {head + itf + "method 1 A\nparam in VARIANT x\n", "line 12: a parameter type"},
      {head + itf + "method 1 A\nparam out,retval int* r\nparam in int x\n",
       "line 13: a parameter after the retval"},
      {head + itf + "param in int x\n", "line 11: a parameter outside a method"},
      {head + "interface I\nbase IUnknown\n", "line 8: a base other than IDispatch"},
      {head + "interface I\nuuid {999106DF-8034-4A5F-B90D-170D9983DD89}\nbase IDispatch\n",
       "I is not dual"},
      {head + "interface I\nflags dual\nbase IDispatch\n", "I has no uuid"},
      {head + "coclass C\nuuid {3B457EB4-908A-4C5B-9B55-DFA50AB56DB8}\nimplements I\n",
       "C implements an unknown interface I"},
      {head + itf + "coclass C\nuuid {999106DF-8034-4A5F-B90D-170D9983DD89}\n",
       "C shares its uuid"},
      {"library L\nuuid {1202FF13-8A16-4149-9294-B2E9956C5193}\nversion 1.0\nlcid 0\n"
       "syskind win32\ninterface I\nbase IDispatch\n",
       "line 7: IDispatch without importlib"},
  };
  for (const Case& c : cases) {
    LibrarySource lib;
    std::string error;
    EXPECT_FALSE(ParseTypeLibSource(c.text, &lib, &error)) << c.text;
    // Searches anywhere in the message, so the line number is checked only where the case spells
    // it out.
    EXPECT_NE(error.find(c.error), std::string::npos) << error << " / " << c.error;
  }
}

}  // namespace
}  // namespace com
