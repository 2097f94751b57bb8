// Early binding: the same methods called through IMelvane's virtual table.
#include <string>

#include "com/testing/varnel_fixture.h"
#include "gtest/gtest.h"

namespace varnel_test {
namespace {

// Drives one object through IMelvane pointers and holds its answers against a call by name on the
// same object. SetUp obtains the interface and gives the server a single unsettled order for the
// queries to find. The test queries once before LogOnEarly, to see the refusal, then works through
// to logout.
class EarlyBindingTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_EQ(object_->QueryInterface(IID_IMelvane, melvane_.Out()), S_OK);
    server_->AddUnsettled({sandbox::kMerchant.coNo, "20250614", "260.00", "0614000001", "TS01"});
  }

  void LogOnEarly() {
    // Starts at -1, which no check accepts, so a call that never writes its status fails.
    SHORT status = -1;
    ASSERT_EQ(melvane_->exSetOptions(com::Bstr(host16_).get(), nullptr, &status), S_OK);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(melvane_->exLoginC(com::Bstr(Wide(sandbox::kMerchant.branchId)).get(),
                                 com::Bstr(Wide(sandbox::kMerchant.coNo)).get(),
                                 com::Bstr(Wide(sandbox::kMerchant.pwd)).get(), &status),
              S_OK);
    ASSERT_EQ(status, 0);
  }

  Ptr<IMelvane> melvane_;
};

TEST_F(EarlyBindingTest, CallsTheSameMethodsThroughTheTable) {
  SHORT status = -1;
  // An integer beforehand: if the refused query wrote a string or cleared the variable, the type
  // would no longer be VT_I4.
  com::Variant kept(5, VT_I4);
  ASSERT_EQ(melvane_->exQueryUnsettledOrder(&kept, &status), S_OK);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(kept.vt, VT_I4);
  com::Bstr message;
  ASSERT_EQ(melvane_->exGetLastErr(3, message.Out()), S_OK);
  EXPECT_EQ(message.view(), u"You have not loged in");

  LogOnEarly();
  com::Variant early;
  ASSERT_EQ(melvane_->exQueryUnsettledOrder(&early, &status), S_OK);
  ASSERT_EQ(status, 0);
  com::Variant late;
  // Needs no logon of its own: the one made through melvane_ serves the call by name too.
  ASSERT_EQ(Script(object_.get()).Status(u"exQueryUnsettledOrder", Args(Ref(late))), 0);
  EXPECT_EQ(Text(early), Text(late));
  EXPECT_NE(Text(early).find(u"0614000001\n"), std::u16string::npos);

  // Without a variable for the result it is dropped, and its buffer given back all the same.
  ASSERT_EQ(melvane_->exQueryUnsettledOrder(nullptr, &status), S_OK);
  EXPECT_EQ(status, 0);

  ASSERT_EQ(melvane_->exPageReset(), S_OK);
  SHORT more = -1;
  ASSERT_EQ(melvane_->exHasNextPage(&more), S_OK);
  EXPECT_EQ(more, 1);
  ASSERT_EQ(melvane_->exLogout(&status), S_OK);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace varnel_test
