// RefundOrder through the shared library's export, against the stand-in
// payment server over real TLS.
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "client/testing/logged_on_fixture.h"

namespace {

using sandbox::kMerchant;

// Each test starts logged on, with one settled order of 1280.00 that both refund by date and
// number.
class RefundApiTest : public melvane_testing::LoggedOnTest {
 protected:
  void SetUp() override {
    // Must come first: it logs on and leaves server_ ready for the order added below.
    LoggedOnTest::SetUp();
    server_->AddSettled({kMerchant.coNo, "20240305", "20240306", "1280.00", "0305000017", "0", "02",
                         "7.68", "20240305", "101522", "", "9224011100170305"});
  }
};

TEST_F(RefundApiTest, RefusedThenAcceptedRefundKeepsTheRefusalsDetail) {
  // More than the order's amount: refused with the server's message.
  EXPECT_EQ(
      RefundOrder("20240305", "0305000017", "2000.00", "too much", kMerchant.refundKey.c_str()),
      16);
  const std::string refused = GetLastErr(16);
  ASSERT_EQ(refused.rfind("Can't refund order: ", 0), 0u) << refused;
  // sizeof counts the terminating zero, so 21 - 1 = 20 skips exactly the prefix.
  const std::string detail = refused.substr(sizeof("Can't refund order: ") - 1);
  EXPECT_FALSE(detail.empty());

  EXPECT_EQ(RefundOrder("20240305", "0305000017", "1280.00", "\xcd\xcb\xbb\xf5",
                        kMerchant.refundKey.c_str()),
            0);
  // A successful call leaves the earlier detail in place, so the text for code 0 still carries the
  // refusal's message.
  EXPECT_EQ(GetLastErr(0), "Success: " + detail);
  ASSERT_EQ(server_->Refunds().size(), 1u);
  EXPECT_EQ(server_->Refunds()[0].refundDesc, "\xcd\xcb\xbb\xf5");
}

// 1.00 is well within the order's amount, which leaves the key as the reason for the refusal.
TEST_F(RefundApiTest, WrongKeyIsRefused) {
  EXPECT_EQ(RefundOrder("20240305", "0305000017", "1.00", "x", "wrong"), 16);
  EXPECT_TRUE(server_->Refunds().empty());
}

}  // namespace
