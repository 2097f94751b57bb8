// Refunds: the merchant's refund key is never sent; VCode, a SHA-1 digest of
// the logon's numbers, the merchant, the key and the refund, stands for it.
#include <memory>
#include <string>

#include "agent.h"
#include "crypt_hash.h"
#include "status.h"

namespace melvane {

// A hash that cannot be made is not checked: the request then goes out with a
// code the server refuses, and its refusal is the caller's detail.
std::string CAgent::RefundVCode(const char* date, const char* billNo, const char* amount,
                                const char* desc, const char* key) const {
  CCryptHash hash(CALG_SHA1);
  const char* const texts[] = {
      SerialNo.c_str(), key,  ClientNo.c_str(), BranchID.c_str(), CoNo.c_str(), date, billNo,
      amount,           desc,
  };
  for (const char* text : texts) hash.HashText(text);
  hash.GetValue();
  const std::unique_ptr<char[]> hex(hash.ToHex(nullptr));
  return hex.get();
}

int CAgent::RefundOrder(const char* date, const char* billNo, const char* amount, const char* desc,
                        const char* key) {
  // Neither the logon flag is checked nor the detail emptied: the refund is
  // posted with whatever numbers the agent holds. A null text is refused
  // before anything is sent.
  if (date == nullptr || billNo == nullptr || amount == nullptr || desc == nullptr ||
      key == nullptr) {
    return kBadParameters;
  }
  // The code is made afresh for every attempt, with the numbers it goes with;
  // after a failed renewal the detail is what the failed logon left.
  std::string answer;
  return Exchange(
      {"DirectRefund", kCannotRefund, OnExpired::kLogOnAgain, nullptr, true},
      [&] {
        return SessionParams() + "&Date=" + date + "&BillNo=" + billNo + "&Amount=" + amount +
               "&Desc=" + desc + "&VCode=" + RefundVCode(date, billNo, amount, desc, key);
      },
      answer, lastError);
}

}  // namespace melvane
