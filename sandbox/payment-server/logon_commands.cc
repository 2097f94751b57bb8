// DirectEnter, DirectLogon, DirectLogonC and DirectExit: the sessions.
#include <cstdio>
#include <random>
#include <string>

#include "protocol.h"
#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

using protocol::Expired;
using protocol::Field;
using protocol::kBadBranch;
using protocol::kBadLogon;
using protocol::kBadSession;
using protocol::kMissingField;
using protocol::No;
using protocol::Yes;

// Opens a session under a fresh client number. The counter moves on with each call, so a later
// session does not overwrite an earlier one.
std::string PaymentServer::Enter() {
  const std::string clientNo = std::to_string(nextClientNo_++);
  // Serial numbers are not guessable from one another.
  std::mt19937_64 mix(nextSerial_++);
  // Sixteen hexadecimal digits for 64 bits, zero-padded, and the terminator.
  char serial[17];
  std::snprintf(serial, sizeof(serial), "%016llX", static_cast<unsigned long long>(mix()));
  sessions_[clientNo] = Session{serial, ""};
  return Yes(clientNo + "\n" + serial + "\n");
}

// Ties a merchant to a session that Enter opened. The client number and serial number must match
// as a pair before the merchant's password and, if withBranch is set, its branch are looked at.
// coNo is stored only after every check, so a refused logon leaves the session as it was.
std::string PaymentServer::Logon(const Fields& fields, bool withBranch) {
  const std::string* branch = Field(fields, "BranchID");
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* pwd = Field(fields, "Pwd");
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if ((withBranch && branch == nullptr) || coNo == nullptr || pwd == nullptr ||
      clientNo == nullptr || serialNo == nullptr) {
    return No(kMissingField);
  }
  auto session = sessions_.find(*clientNo);
  if (session == sessions_.end() || session->second.serialNo != *serialNo) return No(kBadSession);
  const Merchant* merchant = FindMerchant(*coNo);
  if (merchant == nullptr || merchant->pwd != *pwd) return No(kBadLogon);
  if (withBranch && merchant->branchId != *branch) return No(kBadBranch);
  session->second.coNo = *coNo;
  return Yes("");
}

// Ends a session for good: with the entry erased, a second call with the same numbers gets the
// expired answer, as does a wrong serial number.
std::string PaymentServer::Exit(const Fields& fields) {
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if (clientNo == nullptr || serialNo == nullptr) return No(kMissingField);
  auto session = sessions_.find(*clientNo);
  if (session == sessions_.end() || session->second.serialNo != *serialNo) return Expired();
  sessions_.erase(session);
  return Yes("");
}

}  // namespace sandbox
