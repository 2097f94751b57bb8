// Test support: the component registered in a store of the test's own and
// created through the component runtime; late-bound calls by name the way a
// scripting host makes them; and a stand-in payment server on port 443 of a
// loopback address of the test's own, since the component always connects
// to port 443.
#ifndef COM_TESTING_VARNEL_FIXTURE_H_
#define COM_TESTING_VARNEL_FIXTURE_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/com/testing/test_store.h"
#include "platform/com/variant.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/test_keys.h"
#include "varnel.h"

namespace varnel_test {

// Holds one reference to an interface.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  ~Ptr() { Reset(); }
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr&& other) noexcept {
    Reset();
    p_ = std::exchange(other.p_, nullptr);
    return *this;
  }
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The place for a new reference.
  T** Put() {
    Reset();
    return &p_;
  }
  // The same as void**, for QueryInterface and creation.
  void** Out() { return reinterpret_cast<void**>(Put()); }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// Arguments, as a scripting host passes them.
inline com::Variant Str(std::u16string_view text) { return com::Variant(text); }
inline com::Variant NullStr() { return com::Variant::NullString(); }
inline com::Variant Int(int value) { return com::Variant(value, VT_I4); }
inline com::Variant Short(SHORT value) { return com::Variant(value); }
// A variable of the host's that an out parameter fills.
inline com::Variant Ref(VARIANT& variable) { return com::Variant::Ref(&variable); }

// The arguments of a call, first to last.
template <class... Arg>
std::vector<com::Variant> Args(Arg&&... args) {
  std::vector<com::Variant> all;
  all.reserve(sizeof...(args));
  (all.push_back(std::forward<Arg>(args)), ...);
  return all;
}

// The text of a string variant; "(not a string)" for any other.
std::u16string Text(const VARIANT& v);

// What a late-bound call gave.
struct Outcome {
  HRESULT hr;
  com::Variant result;
};

// Calls methods of an object by name: the name looked up with
// GetIDsOfNames, the arguments handed to Invoke last first.
class Script {
 public:
  explicit Script(IDispatch* object) : object_(object) {}
  Outcome Call(std::u16string_view name, std::vector<com::Variant> args = {});
  // A call that must succeed as a call: its short status.
  SHORT Status(std::u16string_view name, std::vector<com::Variant> args = {});

 private:
  IDispatch* object_;
};

// A new object through the runtime, as a host creates it by ProgID.
Ptr<IDispatch> CreateObject(const char16_t* progId = u"Varnel.Melvane");

// The component's file with its links resolved, as the store and the loader
// name it.
std::string ComponentFile();

// A copy of the component's file written as name in dir, a file of its own as
// an update installed elsewhere would be; when text is given, its one
// occurrence (in the resources) is replaced by replacement, of the same
// length.
std::string WriteComponentCopy(const sandbox::TempDir& dir, const std::string& name,
                               std::string_view text = {}, std::string_view replacement = {});

// Whether the runtime holds the component now: it has opened the
// component's file more often than it has closed it. (Once loaded, the
// component stays in the process, so whether it is there tells nothing.)
bool RuntimeHoldsComponent();

// Frees unused libraries with the delay, then again once the delay has
// passed: the runtime lets the component go when it stayed unused all the
// while.
void FreeUnusedTwice(DWORD delayMs);

// The component registered in a fresh store.
class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Has the runtime let the component go, so that the next test's first
  // activation opens it again.
  void TearDown() override;

  com::TestStore store_;
};

// The payment server's merchant and its records, over TLS on port 443.
class StandInTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override;
  // Logs off, so the next test in the same process starts logged off.
  void TearDown() override;

  // SetOptions and LoginC through a script of a new object; the object is kept.
  void LogOn();

  std::string host_;
  std::u16string host16_;
  com::TestStore store_;
  Ptr<IDispatch> object_;
};

// The bank's key pair and its public key file, one for the whole process: the
// library keeps the first bank key it loads until the process ends.
const sandbox::TestKeyPair& BankKeys();
const std::string& BankKeyFile();

// The merchant's texts as the interface takes them.
std::u16string Wide(const std::string& ascii);

// A settled order of the stand-in's merchant, of 12 June 2025, with the bill
// number and merchant parameter given.
sandbox::SettledOrder Settled(const std::string& billNo, const std::string& para);

// "会员充值" in GBK, the merchant parameter of two of the sample orders.
inline constexpr char kParaGbk[] = "\xbb\xe1\xd4\xb1\xb3\xe4\xd6\xb5";

// The orders the queries' tests find at the stand-in: settled orders
// 0612000001 to 0612000003 (the first and last with kParaGbk) and three
// unsettled orders of 14 June 2025.
void AddSampleOrders(sandbox::PaymentServer& server);

}  // namespace varnel_test

#endif  // COM_TESTING_VARNEL_FIXTURE_H_
