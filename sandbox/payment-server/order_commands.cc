// The single-order query, settlement and cancellation, and refunds.
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <stdexcept>
#include <string>

#include "protocol.h"
#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

using protocol::Field;
using protocol::kBadAmount;
using protocol::kBadVCode;
using protocol::kMissingField;
using protocol::kNoSuchOrder;
using protocol::kRefundTooLarge;
using protocol::kWrongState;
using protocol::Lines;
using protocol::No;
using protocol::Yes;

namespace {

// An amount in cents; -1 when the text is no plain decimal amount.
long long Cents(const std::string& text) {
  long long whole = 0;
  size_t i = 0;
  if (text.empty()) return -1;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Checked at each digit, so text of any length stops here before whole can overflow, and whole
    // * 100 below still fits.
    if (whole > 1000000000000LL) return -1;
  }
  if (i == 0) return -1;
  long long cents = 0;
  if (i < text.size()) {
    if (text[i] != '.') return -1;
    const std::string frac = text.substr(i + 1);
    if (frac.empty() || frac.size() > 2) return -1;
    for (char c : frac) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    }
    // A single decimal digit means tenths: "500.5" gives 5 * 10 and so 50050 cents, while "500.05"
    // gives 50005.
    cents = std::stoll(frac) * (frac.size() == 1 ? 10 : 1);
  }
  return whole * 100 + cents;
}

std::string Amount(long long cents) {
  char text[32];
  std::snprintf(text, sizeof(text), "%lld.%02lld", cents / 100, cents % 100);
  return text;
}

std::string Now(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof(text), format, &local);
  return text;
}

std::string Sha1Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 failed");
  }
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

}  // namespace

std::string PaymentServer::SingleOrder(const Merchant& merchant, const Fields& fields) {
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* date = Field(fields, "Date");
  const std::string* billNo = Field(fields, "BillNo");
  if (coNo == nullptr || date == nullptr || billNo == nullptr) return No(kMissingField);
  // "Full" asks for every field the server keeps about the order.
  const bool full = *coNo == "Full";
  // "Full" gets past this check, but the searches below go by merchant.coNo, so it too finds only
  // the merchant's own orders.
  if (!full && *coNo != merchant.coNo) return No(kNoSuchOrder);
  for (const SettledOrder& o : settled_) {
    if (o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo) {
      std::string out = Lines({o.billNo, o.tradeDate, o.amount, o.status, o.cardType});
      if (full)
        out += Lines({o.processDate, o.fee, o.bankAcceptDate, o.bankAcceptTime, o.merchantPara,
                      o.bankSerialNo});
      return Yes(out);
    }
  }
  for (const auto& numbered : unsettled_) {
    const UnsettledOrder& o = numbered.second;
    if (o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo) {
      // "9": paid and not yet settled.
      std::string out = Lines({o.billNo, o.tradeDate, o.amount, "9", ""});
      // An unsettled order has just this one further field, so the full answer has six fields here
      // against eleven for a settled order.
      if (full) out += Lines({o.transSerialNo});
      return Yes(out);
    }
  }
  return No(kNoSuchOrder);
}

// Moves one order from unsettled_ to settled_. With part set, PartAmount decides the sum;
// otherwise Validate settles the whole amount ("Y") or cancels the order ("N"). No order is
// changed until the request has passed its checks, so a refusal leaves it open.
std::string PaymentServer::Settle(const Merchant& merchant, const Fields& fields, bool part) {
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* billNo = Field(fields, "BillNo");
  const std::string* refNo = Field(fields, "RefNo");
  const std::string* validate = Field(fields, "Validate");
  const std::string* partAmount = Field(fields, "PartAmount");
  if (coNo == nullptr || billNo == nullptr || refNo == nullptr ||
      (part ? partAmount == nullptr : validate == nullptr)) {
    return No(kMissingField);
  }
  if (*coNo != merchant.coNo) return No(kNoSuchOrder);
  // The index holds the keys of this merchant's entries in unsettled_, so the search skips other
  // merchants' orders. Each number must have its entry, or at() throws.
  std::set<unsigned long long>& numbers = index_[merchant.coNo].unsettled;
  const auto number = std::find_if(numbers.begin(), numbers.end(), [&](unsigned long long n) {
    const UnsettledOrder& o = unsettled_.at(n);
    return o.billNo == *billNo && o.transSerialNo == *refNo;
  });
  if (number == numbers.end()) return No(kNoSuchOrder);
  const auto it = unsettled_.find(*number);
  const long long full = Cents(it->second.amount);
  long long amount = full;
  std::string status;
  if (part) {
    amount = Cents(*partAmount);
    // Cents gives -1 for malformed text, so this refuses that as well as zero.
    if (amount <= 0 || amount > full) return No(kBadAmount);
    status = "2";
  } else if (*validate == "Y") {
    status = "0";
  } else if (*validate == "N") {
    status = "1";
    amount = 0;
  } else {
    return No(kWrongState);
  }
  // A reference into the map entry: all that is needed from it must be copied before the erase
  // below.
  const UnsettledOrder& paid = it->second;
  SettledOrder done;
  done.coNo = paid.coNo;
  done.tradeDate = paid.tradeDate;
  done.processDate = Now("%Y%m%d");
  // A cancelled order keeps the amount paid, though amount is 0 to make its fee "0.00". A part
  // amount is written out anew, "500.5" as "500.50".
  done.amount = status == "1" ? paid.amount : Amount(amount);
  done.billNo = paid.billNo;
  done.status = status;
  done.cardType = "02";
  done.fee = Amount(amount * 6 / 1000);  // 0.6 per cent, cut to the cent
  done.bankAcceptDate = paid.tradeDate;
  done.bankAcceptTime = "120000";
  done.bankSerialNo = paid.transSerialNo;
  settled_.push_back(done);
  IndexSettled(settled_.size() - 1);
  // Both go together, since a number left in the index would make at() throw in later searches.
  numbers.erase(number);
  unsettled_.erase(it);
  return Yes("");
}

// An order may be refunded in several parts as long as their sum stays within its amount. The
// verification code is checked before the order is looked up, and records change only after the
// last check.
std::string PaymentServer::Refund(const Merchant& merchant, const Session& session,
                                  const Fields& fields) {
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* date = Field(fields, "Date");
  const std::string* billNo = Field(fields, "BillNo");
  const std::string* amount = Field(fields, "Amount");
  const std::string* desc = Field(fields, "Desc");
  const std::string* vcode = Field(fields, "VCode");
  if (date == nullptr || billNo == nullptr || amount == nullptr || desc == nullptr ||
      vcode == nullptr) {
    return No(kMissingField);
  }
  // The code covers the fields as sent, not their values: "28.0" and "28.00" need different codes.
  // The session's serial number is part of it, so a code made for another session does not match.
  const std::string expected =
      Sha1Hex(session.serialNo + merchant.refundKey + *clientNo + merchant.branchId +
              merchant.coNo + *date + *billNo + *amount + *desc);
  if (*vcode != expected) return No(kBadVCode);
  auto it = std::find_if(settled_.begin(), settled_.end(), [&](const SettledOrder& o) {
    return o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo;
  });
  if (it == settled_.end()) return No(kNoSuchOrder);
  // Only a cancelled order is refused; status "3", set by an earlier refund, passes so that more
  // of the order can be refunded.
  if (it->status == "1") return No(kWrongState);
  const long long cents = Cents(*amount);
  if (cents <= 0) return No(kBadAmount);
  long long refunded = 0;
  for (const RefundRecord& r : refunds_) {
    if (r.coNo == merchant.coNo && r.billNo == *billNo && r.billDate == *date) {
      refunded += Cents(r.refundAmount);
    }
  }
  // With 28.00 already refunded of 128.00, a further 100.00 makes 12800 cents and passes; 100.01
  // makes 12801 and is refused.
  if (refunded + cents > Cents(it->amount)) return No(kRefundTooLarge);
  RefundRecord r;
  r.coNo = merchant.coNo;
  r.refundSerialNo = std::to_string(nextRefundSerial_++);
  r.billNo = *billNo;
  r.refNo = it->bankSerialNo;
  r.billDate = *date;
  r.currency = "10";
  r.refundAmount = Amount(cents);
  r.feeAmount = Amount(cents * 6 / 1000);
  r.bankAcceptDate = Now("%Y%m%d");
  r.bankAcceptTime = Now("%H%M%S");
  r.operatorNo = "9999";
  r.refundDate = r.bankAcceptDate;
  r.refundTime = r.bankAcceptTime;
  r.refundDesc = *desc;
  it->status = "3";
  refunds_.push_back(r);
  // Positions are appended in rising order, which DatePage relies on for its binary search and
  // merge.
  index_[merchant.coNo].refunds[r.refundDate].push_back(refunds_.size() - 1);
  return Yes("");
}

}  // namespace sandbox
