// Methods that need no payment server: merchant codes, signature checks,
// paging flags, and what late binding refuses.
#include <string>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "platform/com/codepage.h"
#include "sandbox/testing/fresh_process.h"
#include "sandbox/testing/test_keys.h"

namespace varnel_test {
namespace {

using sandbox::Sha1Hex;

// Each test has an object of its own, yet all share the library's state, which lasts as long as
// the process: a paging flag set by one test is still set in the next.
class LocalMethodsTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    object_ = CreateObject();
    ASSERT_TRUE(object_);
  }
  Ptr<IDispatch> object_;
};

// The code is a bar, the Base64 text, a second bar and the digest: the test splits it at the bars
// and rebuilds the digest from the key, the Base64 and the plain arguments.
TEST_F(LocalMethodsTest, MerchantCodeTakesNullParameterAndUrlAsEmptyTexts) {
  const Outcome out =
      Script(object_.get())
          .Call(u"exGenMerchantCode",
                Args(Str(u"k3y"), Str(u"20250612"), Str(u"0755"), Str(u"0000549999"),
                     Str(u"0612000001"), Str(u"128.00"), NullStr(), NullStr(), Str(u"payer"),
                     Str(u"payee"), Str(u"192.0.2.10"), Str(u"goods"), Str(u"")));
  ASSERT_EQ(out.hr, S_OK);
  ASSERT_EQ(out.result.vt, VT_BSTR);
  const std::string code = com::ToAnsi(Text(out.result));
  ASSERT_EQ(code.front(), '|');
  const size_t second = code.find('|', 1);
  ASSERT_NE(second, std::string::npos);
  const std::string base64 = code.substr(1, second - 1);
  // 103 characters of the plain text's frame and the five texts, in Star Base64.
  EXPECT_EQ(base64.size(), 4 * ((103 + 5 + 5 + 10 + 5 + 0 + 2) / 3));
  // The digest the library's check computes, with the two texts empty.
  EXPECT_EQ(code.substr(second + 1), Sha1Hex("k3y" + base64 + "20250612" + "0755" + "0000549999" +
                                             "0612000001" + "128.00" + "" + ""));
}

TEST_F(LocalMethodsTest, MerchantCodeOfNullTextsAndWithoutAVariable) {
  Ptr<IMelvane> melvane;
  ASSERT_EQ(object_->QueryInterface(IID_IMelvane, melvane.Out()), S_OK);
  com::Variant code;
  ASSERT_EQ(
      melvane->exGenMerchantCode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code),
      S_OK);
  EXPECT_EQ(code.vt, VT_BSTR);
  // Two bars, 140 characters of Base64 ((103 + 2) / 3 = 35 groups of four) and the 40 hex digits
  // of a SHA-1 make 182.
  EXPECT_EQ(Text(code).size(), 182u);  // the five plain texts empty
  // The code is made and given back to the library, and dropped.
  EXPECT_EQ(
      melvane->exGenMerchantCode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      S_OK);
}

// The signatures cover GBK bytes, so 0 comes back only if the Chinese text survives the way to
// UTF-16 and back byte for byte.
TEST_F(LocalMethodsTest, ChecksTheBanksSignaturesOverGbkTexts) {
  const sandbox::TestKeyPair& pair = BankKeys();
  const std::u16string keyFile = com::FromUtf8(BankKeyFile());
  const std::string data = sandbox::kSampleNotificationData;  // its message is Chinese
  const std::u16string notification = com::FromAnsi(pair.SignNotification(data));
  Script s(object_.get());
  EXPECT_EQ(s.Status(u"exCheckInfoFromBank", Args(Str(keyFile), Str(notification))), 0);
  std::u16string tampered = notification;
  // "Amount=" is 7 characters long, so this overwrites the first character of the amount; the
  // message changes only while the sample's amount does not begin with 9.
  tampered[tampered.find(u"Amount=") + 7] = u'9';
  EXPECT_EQ(s.Status(u"exCheckInfoFromBank", Args(Str(keyFile), Str(tampered))), 14);

  const std::string signature = sandbox::StarBase64(pair.Sign(data));
  EXPECT_EQ(s.Status(u"exCheckSignatureFromBank",
                     Args(Str(keyFile), Str(com::FromAnsi(data)), Str(com::FromAnsi(signature)))),
            0);
  EXPECT_EQ(s.Status(u"exCheckSignatureFromBank", Args(Str(keyFile), Str(com::FromAnsi(data + " ")),
                                                       Str(com::FromAnsi(signature)))),
            14);
}

TEST_F(LocalMethodsTest, PagingFlagStartsCleared) {
  // PageReset, called in another test, sets the flag for the whole process, so 0 is certain only
  // before other tests have run.
  SANDBOX_NEEDS_FRESH_PROCESS(sandbox::FirstTestOfProcess(), "the library's paging flag as loaded");
  EXPECT_EQ(Script(object_.get()).Status(u"exHasNextPage"), 0);
}

TEST_F(LocalMethodsTest, PageResetSetsThePagingFlag) {
  Script s(object_.get());
  const Outcome reset = s.Call(u"exPageReset");
  EXPECT_EQ(reset.hr, S_OK);
  EXPECT_EQ(reset.result.vt, VT_EMPTY);
  EXPECT_EQ(s.Status(u"exHasNextPage"), 1);
}

TEST_F(LocalMethodsTest, LateBindingRefusesWhatTheInterfaceDoesNotTake) {
  Script s(object_.get());
  EXPECT_EQ(s.Call(u"exNoSuchMethod").hr, DISP_E_UNKNOWNNAME);
  // Names match whatever their case, and the text 17 is converted to the SHORT the method takes.
  EXPECT_EQ(Text(s.Call(u"EXGETLASTERR", Args(Str(u"17"))).result), u"Some unknown error");
  EXPECT_EQ(s.Call(u"exGetLastErr").hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(s.Call(u"exGetLastErr", Args(Short(1), Short(2))).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(s.Call(u"exGetLastErr", Args(Str(u"seventeen"))).hr, DISP_E_TYPEMISMATCH);
  // 70000 is a number but exceeds 32767, the most a SHORT holds, hence an overflow and not a type
  // mismatch.
  EXPECT_EQ(s.Call(u"exGetLastErr", Args(Int(70000))).hr, DISP_E_OVERFLOW);

  std::u16string name = u"exHasNextPage";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  ASSERT_EQ(object_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  com::Variant result;
  // The same id is refused as a property to set but runs when read as one, and the method's SHORT
  // out parameter becomes the result.
  EXPECT_EQ(
      object_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, &result, nullptr, nullptr),
      DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(
      object_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
      S_OK);
  EXPECT_EQ(result.vt, VT_I2);
}

}  // namespace
}  // namespace varnel_test
