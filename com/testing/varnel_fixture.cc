/*
 * Registers the component in a test's store, creates objects through the component runtime, calls
 * them by name and gives them a local TLS payment server to talk to. Its own dlopen and dlclose
 * count the runtime's open handles on the component's file, and RuntimeHoldsComponent reads that
 * count. Registration comes before creation, since a ProgID is looked up in the store. At the end
 * StandInTest logs off, releases its object and only then has the runtime free unused libraries.
 */
#include "com/testing/varnel_fixture.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/com/activation.h"
#include "sandbox/testing/loopback.h"

namespace varnel_test {
namespace {

// How many handles on the component's file the runtime has open now; each
// of them is g_componentHandle.
std::atomic<int> g_runtimeHandles{0};
// Opening a file that is already loaded gives the same handle again, so one slot is enough however
// many opens are counted.
std::atomic<void*> g_componentHandle{nullptr};

// RTLD_NEXT skips this executable's own definition and finds the C library's. A plain lookup by
// name would find the function below again, and it would call itself without end.
template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the code at address is the runtime's.
bool InRuntime(void* address) {
  // Two addresses belong to the same loaded module when their load bases are equal.
  // CoGetClassObject serves as the known address inside the runtime.
  Dl_info caller{};
  Dl_info runtime{};
  return dladdr(address, &caller) != 0 &&
         dladdr(reinterpret_cast<void*>(&CoGetClassObject), &runtime) != 0 &&
         caller.dli_fbase == runtime.dli_fbase;
}

// Both paths are compared with links resolved, so any spelling of the path matches, while a file
// from WriteComponentCopy, having a path of its own, does not count. A null name, which asks
// dlopen for the main program, is no match.
bool IsComponentFile(const char* file) {
  char resolved[PATH_MAX];
  return file != nullptr && realpath(file, resolved) != nullptr && ComponentFile() == resolved;
}

}  // namespace
}  // namespace varnel_test

// This executable's dlopen and dlclose stand in front of the C library's (the
// executable exports them), so that the tests see the runtime open and close
// the component's file.
extern "C" void* dlopen(const char* file, int mode) {
  static const auto next = varnel_test::Next<void* (*)(const char*, int)>("dlopen");
  void* handle = next(file, mode);
  // The return address must be taken here, where it lies in the code that called dlopen; inside
  // InRuntime it would lie in this executable. Failed opens are not counted.
  if (handle != nullptr && varnel_test::InRuntime(__builtin_return_address(0)) &&
      varnel_test::IsComponentFile(file)) {
    varnel_test::g_componentHandle = handle;
    ++varnel_test::g_runtimeHandles;
  }
  return handle;
}

extern "C" int dlclose(void* handle) {
  static const auto next = varnel_test::Next<int (*)(void*)>("dlclose");
  // Decided before the real close, while the handle still stands for an open library.
  const bool runtimeClosesComponent = handle == varnel_test::g_componentHandle &&
                                      varnel_test::InRuntime(__builtin_return_address(0));
  const int result = next(handle);
  // Zero means the close succeeded; after a failed one the handle still counts as open.
  if (result == 0 && runtimeClosesComponent) --varnel_test::g_runtimeHandles;
  return result;
}

namespace varnel_test {

std::u16string Text(const VARIANT& v) {
  if (v.vt != VT_BSTR) return u"(not a string)";
  // The length comes from the BSTR itself, so text with a null character inside is kept whole and
  // a null BSTR reads as empty.
  return {v.bstrVal, SysStringLen(v.bstrVal)};
}

const sandbox::TestKeyPair& BankKeys() {
  static const sandbox::TestKeyPair pair(512);
  return pair;
}

const std::string& BankKeyFile() {
  // The folder is static like the path, so it lasts beyond this call, and it is made first because
  // the file is written into it.
  static const sandbox::TempDir dir;
  static const std::string file = dir.Write("public.key", BankKeys().PublicDer());
  return file;
}

// Widens each char by itself, which is right for ASCII only. GBK bytes such as those of kParaGbk
// would not become their characters.
std::u16string Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

Outcome Script::Call(std::u16string_view name, std::vector<com::Variant> args) {
  Outcome outcome{S_OK, com::Variant()};
  // GetIDsOfNames takes null-terminated text through a non-const pointer, and a string_view
  // promises neither, hence the copy.
  std::u16string text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = 0;
  outcome.hr = object_->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &id);
  if (FAILED(outcome.hr)) return outcome;
  // Invoke expects the last argument first: exSetOptions(host, "") goes out as {"", host}. args
  // stays alive until the call returns, so it must not be moved from or cleared before then.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  outcome.hr = object_->Invoke(id, IID_NULL, 0x0409, DISPATCH_METHOD, &params, &outcome.result,
                               nullptr, nullptr);
  return outcome;
}

SHORT Script::Status(std::u16string_view name, std::vector<com::Variant> args) {
  Outcome outcome = Call(name, std::move(args));
  // A function that returns a value cannot use ASSERT, so a failed call is recorded here and the
  // test goes on.
  EXPECT_EQ(outcome.hr, S_OK) << std::string(name.begin(), name.end());
  EXPECT_EQ(outcome.result.vt, VT_I2) << std::string(name.begin(), name.end());
  return outcome.result.iVal;
}

void ComponentTest::SetUp() { ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK); }

void ComponentTest::TearDown() { FreeUnusedTwice(0); }

Ptr<IDispatch> CreateObject(const char16_t* progId) {
  CLSID clsid{};
  Ptr<IDispatch> object;
  EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
  // On failure the returned Ptr is empty, so a caller that needs the object checks it, as
  // StandInTest::SetUp does.
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.Out()),
            S_OK);
  return object;
}

std::string ComponentFile() {
  char resolved[PATH_MAX];
  return realpath(VARNEL_PATH, resolved) ? resolved : VARNEL_PATH;
}

std::string WriteComponentCopy(const sandbox::TempDir& dir, const std::string& name,
                               std::string_view text, std::string_view replacement) {
  std::ifstream file(VARNEL_PATH, std::ios::binary);
  sandbox::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << VARNEL_PATH;
  if (!text.empty()) {
    // The replacement is written over the text in place; equal lengths keep the file's size and
    // the position of everything after it.
    EXPECT_EQ(text.size(), replacement.size());
    const auto found = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(found, bytes.end()) << text;
    EXPECT_EQ(std::search(found + 1, bytes.end(), text.begin(), text.end()), bytes.end())
        << text << " occurs more than once";
    // The expectations above do not stop the function, so this condition keeps a text that is
    // absent or of another length from being written over.
    if (found != bytes.end() && text.size() == replacement.size()) {
      std::copy(replacement.begin(), replacement.end(), found);
    }
  }
  return dir.Write(name, bytes);
}

bool RuntimeHoldsComponent() { return g_runtimeHandles > 0; }

void FreeUnusedTwice(DWORD delayMs) {
  // The first call starts the delay for a library found unused, and the second, after the wait,
  // lets it go. A single call with a delay would only start the wait.
  CoFreeUnusedLibrariesEx(delayMs, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  CoFreeUnusedLibrariesEx(delayMs, 0);
}

void StandInTest::SetUp() {
  // The host comes first because the certificate is issued for it and the server listens on it.
  host_ = sandbox::FreeLoopbackHost({443});
  host16_ = Wide(host_);
  const sandbox::Credentials creds = Ca().Issue(host_);
  server_ = std::make_unique<sandbox::PaymentServer>(creds.cert.get(), creds.key.get());
  server_->Start(host_, 443);
  server_->AddMerchant(sandbox::kMerchant);
  ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK);
  object_ = CreateObject();
  ASSERT_TRUE(object_);
}

void StandInTest::TearDown() {
  // Logging off needs a live object, and the library can only count as unused once that object is
  // released, so the order of these three steps matters. The object is missing when SetUp stopped
  // early.
  if (object_) Script(object_.get()).Call(u"exLogout");
  object_.Reset();
  FreeUnusedTwice(0);
  PaymentServerTest::TearDown();
}

// A failed ASSERT leaves only this function, not the test that called it.
void StandInTest::LogOn() {
  Script script(object_.get());
  ASSERT_EQ(script.Status(u"exSetOptions", Args(Str(host16_), Str(u""))), 0);
  ASSERT_EQ(script.Status(u"exLoginC", Args(Str(Wide(sandbox::kMerchant.branchId)),
                                            Str(Wide(sandbox::kMerchant.coNo)),
                                            Str(Wide(sandbox::kMerchant.pwd)))),
            0);
  // Drops what logging on sent, so that a test finds only its own requests.
  server_->ClearRequests();
}

sandbox::SettledOrder Settled(const std::string& billNo, const std::string& para) {
  sandbox::SettledOrder o;
  o.coNo = sandbox::kMerchant.coNo;
  o.tradeDate = "20250612";
  o.processDate = "20250613";
  o.amount = "128.00";
  o.billNo = billNo;
  o.status = "0";
  o.cardType = "02";
  o.fee = "0.76";
  o.bankAcceptDate = "20250612";
  o.bankAcceptTime = "093015";
  o.merchantPara = para;
  // Derived from the bill number so that orders differ here too: 0612000001 gives SN0612000001.
  o.bankSerialNo = "SN" + billNo;
  return o;
}

// The settled orders share date, amount and fee, so tests tell them apart by bill number or serial
// number.
void AddSampleOrders(sandbox::PaymentServer& server) {
  server.AddSettled(Settled("0612000001", kParaGbk));
  server.AddSettled(Settled("0612000002", "plain"));
  server.AddSettled(Settled("0612000003", kParaGbk));
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "260.00", "0614000001", "TS01"});
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "19.90", "0614000002", "TS02"});
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "72.00", "0614000003", "TS03"});
}

}  // namespace varnel_test
