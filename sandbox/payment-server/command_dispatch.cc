// The commands by name, and the session that the commands after the logon need.
#include <map>
#include <string>

#include "protocol.h"
#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

using protocol::Expired;
using protocol::Field;
using protocol::kMissingField;
using protocol::kUnknownCommand;
using protocol::No;

// Returns the first merchant with that number, or null. The pointer leads into merchants_, where
// AddMerchant may move the elements, so it must not be kept across a call of that.
const Merchant* PaymentServer::FindMerchant(const std::string& coNo) const {
  for (const Merchant& m : merchants_) {
    if (m.coNo == coNo) return &m;
  }
  return nullptr;
}

std::string PaymentServer::Answer(const std::string& command, const Fields& fields) {
  // These four come before the session check, since a client has no accepted merchant until its
  // logon.
  if (command == "DirectEnter") return Enter();
  if (command == "DirectLogon") return Logon(fields, false);
  if (command == "DirectLogonC") return Logon(fields, true);
  if (command == "DirectExit") return Exit(fields);

  using Handler = std::string (PaymentServer::*)(const Merchant&, const Fields&);
  static const std::map<std::string, Handler> kQueries = {
      {"DirectQuerySettledOrderByPage", &PaymentServer::SettledPage},
      {"DirectQueryUnsettledOrderByPage", &PaymentServer::UnsettledPage},
      {"DirectQueryRefundByDate", &PaymentServer::RefundPage},
      {"DirectQuerySingleOrder", &PaymentServer::SingleOrder},
  };
  // An unknown name is refused before the fields are looked at, so it gets kUnknownCommand even
  // when ClientNo is missing too.
  const bool known = kQueries.count(command) != 0 || command == "DirectSettleOrder" ||
                     command == "DirectSettlePartOrder" || command == "DirectRefund";
  if (!known) return No(kUnknownCommand);

  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if (clientNo == nullptr || serialNo == nullptr) return No(kMissingField);
  auto session = sessions_.find(*clientNo);
  // The client number alone is not enough: the serial number must match the session's, and a
  // client that has entered but not logged on still has an empty coNo. All three cases look like
  // an expired session.
  if (session == sessions_.end() || session->second.serialNo != *serialNo ||
      session->second.coNo.empty()) {
    return Expired();
  }
  const Merchant* merchant = FindMerchant(session->second.coNo);
  if (merchant == nullptr) return Expired();

  if (command == "DirectSettleOrder") return Settle(*merchant, fields, false);
  if (command == "DirectSettlePartOrder") return Settle(*merchant, fields, true);
  if (command == "DirectRefund") return Refund(*merchant, session->second, fields);
  // The lookup cannot fail: known let through only the table's names and the three handled just
  // above.
  return (this->*kQueries.at(command))(*merchant, fields);
}

}  // namespace sandbox
