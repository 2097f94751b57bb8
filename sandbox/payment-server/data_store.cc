// The records the server holds, and the indexes its pages read them by.
#include <mutex>
#include <vector>

#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

void PaymentServer::AddMerchant(const Merchant& merchant) {
  std::lock_guard<std::mutex> lock(mu_);
  merchants_.push_back(merchant);
}

// Needs mu_ held and the order already at place i in settled_. The same place goes under both
// dates, so a query by either finds the order.
void PaymentServer::IndexSettled(size_t i) {
  const SettledOrder& o = settled_[i];
  Index& index = index_[o.coNo];
  index.settledByTradeDate[o.tradeDate].push_back(i);
  index.settledBySettleDate[o.processDate].push_back(i);
}

void PaymentServer::AddSettled(const SettledOrder& order) {
  std::lock_guard<std::mutex> lock(mu_);
  settled_.push_back(order);
  IndexSettled(settled_.size() - 1);
}

void PaymentServer::AddUnsettled(const UnsettledOrder& order) {
  std::lock_guard<std::mutex> lock(mu_);
  // Numbers only go up, so going through unsettled_ by key gives the order of arrival even after
  // some orders have left.
  const unsigned long long number = nextUnsettled_++;
  unsettled_.emplace(number, order);
  index_[order.coNo].unsettled.insert(number);
}

void PaymentServer::AddRefund(const RefundRecord& refund) {
  std::lock_guard<std::mutex> lock(mu_);
  refunds_.push_back(refund);
  // The index keeps a place, not a pointer, since push_back may move the records.
  index_[refund.coNo].refunds[refund.refundDate].push_back(refunds_.size() - 1);
}

// Returns a copy made under the lock, which the caller can read while the server goes on changing
// its own.
std::vector<SettledOrder> PaymentServer::Settled() const {
  std::lock_guard<std::mutex> lock(mu_);
  return settled_;
}

std::vector<UnsettledOrder> PaymentServer::Unsettled() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<UnsettledOrder> out;
  for (const auto& numbered : unsettled_) out.push_back(numbered.second);
  return out;
}

std::vector<RefundRecord> PaymentServer::Refunds() const {
  std::lock_guard<std::mutex> lock(mu_);
  return refunds_;
}

}  // namespace sandbox
