#include "com/testing/varnel_fixture.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/com/activation.h"
#include "sandbox/testing/loopback.h"

namespace varnel_test {

std::u16string Text(const VARIANT& v) {
  if (v.vt != VT_BSTR) return u"(not a string)";
  return {v.bstrVal, SysStringLen(v.bstrVal)};
}

const sandbox::TestKeyPair& BankKeys() {
  static const sandbox::TestKeyPair pair(512);
  return pair;
}

const std::string& BankKeyFile() {
  static const sandbox::TempDir dir;
  static const std::string file = dir.Write("public.key", BankKeys().PublicDer());
  return file;
}

std::u16string Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

Outcome Script::Call(std::u16string_view name, std::vector<com::Variant> args) {
  Outcome outcome{S_OK, com::Variant()};
  std::u16string text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = 0;
  outcome.hr = object_->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &id);
  if (FAILED(outcome.hr)) return outcome;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  outcome.hr = object_->Invoke(id, IID_NULL, 0x0409, DISPATCH_METHOD, &params, &outcome.result,
                               nullptr, nullptr);
  return outcome;
}

SHORT Script::Status(std::u16string_view name, std::vector<com::Variant> args) {
  Outcome outcome = Call(name, std::move(args));
  EXPECT_EQ(outcome.hr, S_OK) << std::string(name.begin(), name.end());
  EXPECT_EQ(outcome.result.vt, VT_I2) << std::string(name.begin(), name.end());
  return outcome.result.iVal;
}

void ComponentTest::SetUp() { ASSERT_EQ(com::RegisterServer(VARNEL_PATH), S_OK); }

// Every thread of the test has left the component by then, so it may go at once.
void ComponentTest::TearDown() { FreeUnusedTwice(0); }

Ptr<IDispatch> CreateObject(const char16_t* progId) {
  CLSID clsid{};
  Ptr<IDispatch> object;
  EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.Out()),
            S_OK);
  return object;
}

std::string ComponentFile() {
  char resolved[PATH_MAX];
  return realpath(VARNEL_PATH, resolved) ? resolved : VARNEL_PATH;
}

bool ComponentLoaded() {
  void* handle = dlopen(ComponentFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

void FreeUnusedTwice(DWORD delayMs) {
  CoFreeUnusedLibrariesEx(delayMs, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  CoFreeUnusedLibrariesEx(delayMs, 0);
}

void StandInTest::SetUp() {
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
  if (object_) Script(object_.get()).Call(u"exLogout");
  object_.Reset();
  FreeUnusedTwice(0);
  PaymentServerTest::TearDown();
}

void StandInTest::LogOn() {
  Script script(object_.get());
  ASSERT_EQ(script.Status(u"exSetOptions", Args(Str(host16_), Str(u""))), 0);
  ASSERT_EQ(script.Status(u"exLoginC", Args(Str(Wide(sandbox::kMerchant.branchId)),
                                            Str(Wide(sandbox::kMerchant.coNo)),
                                            Str(Wide(sandbox::kMerchant.pwd)))),
            0);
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
  o.bankSerialNo = "SN" + billNo;
  return o;
}

void AddSampleOrders(sandbox::PaymentServer& server) {
  server.AddSettled(Settled("0612000001", kParaGbk));
  server.AddSettled(Settled("0612000002", "plain"));
  server.AddSettled(Settled("0612000003", kParaGbk));
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "260.00", "0614000001", "TS01"});
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "19.90", "0614000002", "TS02"});
  server.AddUnsettled({sandbox::kMerchant.coNo, "20250614", "72.00", "0614000003", "TS03"});
}

}  // namespace varnel_test
