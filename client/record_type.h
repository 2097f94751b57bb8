// Record types: which settled-order records a query asks the server for.
#ifndef CLIENT_RECORD_TYPE_H_
#define CLIENT_RECORD_TYPE_H_

namespace melvane {

enum RecordType {
  kByTradeDate = 0,
  kBySettleDate = 1,
  kByTradeDateSQ = 2,   // with the bank's serial number
  kBySettleDateSQ = 3,  // with the bank's serial number
};

}  // namespace melvane

#endif  // CLIENT_RECORD_TYPE_H_
