// Late binding by name through IDispatch, as a scripting host calls the
// component, against the stand-in payment server over TLS on port 443.
#include <string>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"
#include "melvane.h"
#include "platform/com/codepage.h"

namespace varnel_test {
namespace {

// 会员充值, 客户退货, 订单不存在 and 记录数范围为1-500 in GBK and as the interface carries them.
constexpr char16_t kPara[] = u"\u4f1a\u5458\u5145\u503c";
constexpr char kDescGbk[] = "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5";
constexpr char16_t kDesc[] = u"\u5ba2\u6237\u9000\u8d27";
constexpr char16_t kNoSuchOrder[] = u"\u8ba2\u5355\u4e0d\u5b58\u5728";
constexpr char16_t kCountRange[] = u"\u8bb0\u5f55\u6570\u8303\u56f4\u4e3a1-500";

class LateBindingTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    AddSampleOrders(*server_);
  }

  Script script() { return Script(object_.get()); }

  // The library's own whole-range answer, as text of the interface.
  std::u16string LibraryText(int (*query)(const char*, const char*, char**)) {
    char* buffer = nullptr;
    EXPECT_EQ(query("20250601", "20250630", &buffer), 0);
    const std::u16string text = com::FromAnsi(buffer ? buffer : "");
    FreeBuffer(buffer);
    return text;
  }

  // The body of the one request of command the server received since the last look.
  std::string OnlyBody(const std::string& command) {
    const auto requests = server_->Requests(command);
    EXPECT_EQ(requests.size(), 1u) << command;
    server_->ClearRequests();
    return requests.empty() ? "" : requests.back().body;
  }
};

TEST_F(LateBindingTest, RunsAMerchantsDayThroughTheScriptingInterface) {
  LogOn();
  Script s = script();

  // A whole-range query: the variant holds exactly what the library hands out.
  com::Variant all;
  ASSERT_EQ(s.Status(u"exQuerySettledOrder", Args(Str(u"20250601"), Str(u"20250630"), Ref(all))),
            0);
  EXPECT_EQ(all.vt, VT_BSTR);
  EXPECT_EQ(Text(all), LibraryText(&QuerySettledOrder));
  EXPECT_NE(Text(all).find(u"0612000003\n"), std::u16string::npos);

  // Pages of two.
  s.Call(u"exPageReset");
  EXPECT_EQ(s.Status(u"exHasNextPage"), 1);
  com::Variant page;
  ASSERT_EQ(s.Status(u"exQuerySettledOrderByPage",
                     Args(Str(u"20250601"), Str(u"20250630"), Int(2), Ref(page))),
            0);
  EXPECT_NE(Text(page).find(u"0612000002\n"), std::u16string::npos);
  EXPECT_EQ(Text(page).find(u"0612000003\n"), std::u16string::npos);
  EXPECT_EQ(s.Status(u"exHasNextPage"), 1);
  // A scripting host's small numbers come as 16-bit integers; the count is converted.
  ASSERT_EQ(s.Status(u"exQuerySettledOrderByPage",
                     Args(Str(u"20250601"), Str(u"20250630"), Short(2), Ref(page))),
            0);
  EXPECT_NE(Text(page).find(u"0612000003\n"), std::u16string::npos);
  EXPECT_EQ(s.Status(u"exHasNextPage"), 0);

  // One order.
  com::Variant single;
  ASSERT_EQ(
      s.Status(u"exQuerySingleOrder", Args(Str(u"20250612"), Str(u"0612000001"), Ref(single))), 0);
  EXPECT_EQ(Text(single).rfind(u"0612000001\n20250612\n128.00\n", 0), 0u);

  // Settle, settle a part, cancel.
  EXPECT_EQ(s.Status(u"exSettleOrder",
                     Args(Str(Wide(sandbox::kMerchant.coNo)), Str(u"0614000001"), Str(u"TS01"))),
            0);
  EXPECT_NE(OnlyBody("DirectSettleOrder").find("&Validate=Y&"), std::string::npos);
  EXPECT_EQ(s.Status(u"exSettlePartOrder", Args(Str(Wide(sandbox::kMerchant.coNo)),
                                                Str(u"0614000002"), Str(u"TS02"), Str(u"9.90"))),
            0);
  EXPECT_NE(OnlyBody("DirectSettlePartOrder").find("&PartAmount=9.90&"), std::string::npos);
  EXPECT_EQ(s.Status(u"exCancelOrder",
                     Args(Str(Wide(sandbox::kMerchant.coNo)), Str(u"0614000003"), Str(u"TS03"))),
            0);
  EXPECT_NE(OnlyBody("DirectSettleOrder").find("&Validate=N&"), std::string::npos);
  EXPECT_TRUE(server_->Unsettled().empty());

  // A refund with a Chinese description, sent as GBK.
  EXPECT_EQ(s.Status(u"exRefundOrder", Args(Str(u"20250612"), Str(u"0612000001"), Str(u"28.00"),
                                            Str(kDesc), Str(Wide(sandbox::kMerchant.refundKey)))),
            0);
  EXPECT_NE(OnlyBody("DirectRefund").find(std::string("&Desc=") + kDescGbk + "&"),
            std::string::npos);
  com::Variant refunds;
  // Refunds are dated the day the server took them.
  ASSERT_EQ(s.Status(u"exQueryRefund", Args(Str(u"20000101"), Str(u"29991231"), Ref(refunds))), 0);
  EXPECT_NE(Text(refunds).find(kDesc), std::u16string::npos);

  EXPECT_EQ(s.Status(u"exLogout"), 0);
  EXPECT_EQ(OnlyBody("DirectExit").rfind("ClientNo=", 0), 0u);
}

TEST_F(LateBindingTest, FailingQueryLeavesTheVariantAsItWas) {
  Script s = script();
  com::Variant kept(12345, VT_I4);
  // Not logged on: status 3, the call itself succeeds.
  EXPECT_EQ(s.Status(u"exQueryUnsettledOrder", Args(Ref(kept))), 3);
  EXPECT_EQ(kept.vt, VT_I4);
  EXPECT_EQ(kept.lVal, 12345);
  com::Variant message = s.Call(u"exGetLastErr", Args(Short(3))).result;
  EXPECT_EQ(Text(message), u"You have not loged in");

  LogOn();
  com::Variant text(u"untouched");
  EXPECT_EQ(s.Status(u"exQuerySingleOrder", Args(Str(u"20250612"), Str(u"0699999999"), Ref(text))),
            9);
  EXPECT_EQ(Text(text), u"untouched");
  // The server's refusal, in GBK, comes back as Chinese text.
  message = s.Call(u"exGetLastErr", Args(Short(9))).result;
  EXPECT_EQ(Text(message), std::u16string(u"Can't get single order: ") + kNoSuchOrder);
  // So does the library's own Chinese detail.
  EXPECT_EQ(s.Status(u"exQueryTransactByPage", Args(Str(u"20250613"), Int(0), Ref(text))), 8);
  EXPECT_EQ(Text(text), u"untouched");
  message = s.Call(u"exGetLastErr", Args(Short(8))).result;
  EXPECT_EQ(Text(message), std::u16string(u"Can't get settled orders: ") + kCountRange);
}

TEST_F(LateBindingTest, ChineseTextsComeBackFromGbk) {
  LogOn();
  com::Variant bySettleDate;
  ASSERT_EQ(script().Status(u"exQuerySettledOrderBySettleDate",
                            Args(Str(u"20250613"), Str(u"20250613"), Ref(bySettleDate))),
            0);
  EXPECT_EQ(Text(bySettleDate), LibraryText(&QuerySettledOrderBySettleDate));
  EXPECT_NE(Text(bySettleDate).find(std::u16string(u"\n") + kPara + u"\n"), std::u16string::npos);
  com::Variant transact;
  ASSERT_EQ(script().Status(u"exQueryTransact", Args(Str(u"20250613"), Ref(transact))), 0);
  EXPECT_EQ(Text(transact), Text(bySettleDate));
}

TEST_F(LateBindingTest, EmptyResultIsAnEmptyString) {
  LogOn();
  com::Variant none(7, VT_I4);
  ASSERT_EQ(script().Status(u"exQueryRefund", Args(Str(u"20250101"), Str(u"20250131"), Ref(none))),
            0);
  EXPECT_EQ(none.vt, VT_BSTR);
  EXPECT_EQ(Text(none), u"");
}

TEST_F(LateBindingTest, TwoObjectsShareOneLogon) {
  LogOn();
  Ptr<IDispatch> second = CreateObject(u"Varnel.Melvane.1");
  ASSERT_TRUE(second);
  Script other(second.get());
  com::Variant unsettled;
  ASSERT_EQ(other.Status(u"exQueryUnsettledOrder", Args(Ref(unsettled))), 0);
  EXPECT_NE(Text(unsettled).find(u"0614000002\n"), std::u16string::npos);
  // A second logon through either object is refused: there is one logon.
  EXPECT_EQ(other.Status(u"exLoginC", Args(Str(Wide(sandbox::kMerchant.branchId)),
                                           Str(Wide(sandbox::kMerchant.coNo)),
                                           Str(Wide(sandbox::kMerchant.pwd)))),
            2);
  EXPECT_EQ(script().Status(u"exLogout"), 0);
  EXPECT_EQ(other.Status(u"exLogout"), 3);
}

TEST_F(LateBindingTest, ErrorCodesOutOfRangeGiveTheTextOf17) {
  LogOn();  // a successful call: no detail
  for (SHORT code : {SHORT{-1}, SHORT{99}, SHORT{17}}) {
    EXPECT_EQ(Text(script().Call(u"exGetLastErr", Args(Short(code))).result), u"Some unknown error")
        << code;
  }
  EXPECT_EQ(Text(script().Call(u"exGetLastErr", Args(Short(0))).result), u"Success");
}

TEST_F(LateBindingTest, NullStringsReachTheLibraryAsItExpects) {
  Script s = script();
  // Null where the library gives null a meaning of its own: it checks and refuses.
  EXPECT_EQ(s.Status(u"exSetOptions", Args(NullStr(), Str(u""))), 6);
  EXPECT_EQ(s.Status(u"exLoginC", Args(NullStr(), Str(Wide(sandbox::kMerchant.coNo)),
                                       Str(Wide(sandbox::kMerchant.pwd)))),
            6);
  LogOn();
  EXPECT_EQ(
      s.Status(u"exSettleOrder", Args(Str(Wide(sandbox::kMerchant.coNo)), NullStr(), Str(u"TS01"))),
      6);
  EXPECT_EQ(s.Status(u"exCancelOrder", Args(NullStr(), Str(u"0614000001"), Str(u"TS01"))), 6);
  EXPECT_EQ(s.Status(u"exSettlePartOrder", Args(Str(Wide(sandbox::kMerchant.coNo)),
                                                Str(u"0614000001"), Str(u"TS01"), NullStr())),
            6);
  EXPECT_EQ(s.Status(u"exCheckInfoFromBank", Args(NullStr(), Str(u"a&b"))), 6);
  EXPECT_EQ(s.Status(u"exCheckSignatureFromBank", Args(Str(u"key"), Str(u"data"), NullStr())), 6);
  EXPECT_TRUE(server_->Requests().empty());

  // Null where the library reads its texts unchecked: the empty text.
  com::Variant out;
  EXPECT_EQ(s.Status(u"exQuerySingleOrder", Args(NullStr(), NullStr(), Ref(out))), 9);
  EXPECT_NE(OnlyBody("DirectQuerySingleOrder").find("&Date=&BillNo=&"), std::string::npos);
  EXPECT_EQ(s.Status(u"exQuerySettledOrder", Args(NullStr(), NullStr(), Ref(out))), 0);
  EXPECT_NE(OnlyBody("DirectQuerySettledOrderByPage").find("&BeginDate=&EndDate=&"),
            std::string::npos);
  EXPECT_EQ(s.Status(u"exRefundOrder", Args(NullStr(), NullStr(), NullStr(), NullStr(), NullStr())),
            16);
  EXPECT_NE(OnlyBody("DirectRefund").find("&Date=&BillNo=&Amount=&Desc=&VCode="),
            std::string::npos);

  // A null proxy keeps the proxy set before; the empty text removes it.
  EXPECT_EQ(s.Status(u"exSetOptions", Args(Str(host16_), Str(u"127.0.0.1:1"))), 0);
  EXPECT_EQ(s.Status(u"exSetOptions", Args(Str(host16_), NullStr())), 0);
  EXPECT_EQ(s.Status(u"exQueryUnsettledOrder", Args(Ref(out))), 11);  // through the dead proxy
  EXPECT_EQ(s.Status(u"exSetOptions", Args(Str(host16_), Str(u""))), 0);
  EXPECT_EQ(s.Status(u"exQueryUnsettledOrder", Args(Ref(out))), 0);
}

}  // namespace
}  // namespace varnel_test
