// The page queries: settled orders, unsettled orders and refunds, a page at a
// time from a position token.
#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "protocol.h"
#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

using protocol::Field;
using protocol::kBadCount;
using protocol::kBadPosition;
using protocol::kMissingField;
using protocol::Lines;
using protocol::No;
using protocol::PercentDecode;
using protocol::Yes;

namespace {

// The position token of a page: the key of the first record not yet sent,
// and which query it belongs to. It carries characters that must travel
// escaped.
std::string Token(char kind, const std::string& cursor, const std::string& query) {
  return std::string(1, kind) + " at=" + cursor + "&q=" + query;
}

// The cursor of a token from the same kind of query ("" for the first page);
// false when it is none.
bool ParseToken(const std::string& token, char kind, const std::string& query,
                std::string& cursor) {
  cursor.clear();
  if (token.empty()) return true;
  const std::string prefix = std::string(1, kind) + " at=";
  const std::string suffix = "&q=" + query;
  if (token.compare(0, prefix.size(), prefix) != 0 ||
      token.size() < prefix.size() + suffix.size() ||
      token.compare(token.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  cursor = token.substr(prefix.size(), token.size() - prefix.size() - suffix.size());
  return !cursor.empty();
}

bool AllDigits(const std::string& text, size_t most) {
  return !text.empty() && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number a page starts from: none for the first page, else the cursor's.
bool ParseCursor(const std::string& cursor, unsigned long long& start) {
  start = 0;
  if (cursor.empty()) return true;
  if (!AllDigits(cursor, 18)) return false;
  start = std::stoull(cursor);
  return true;
}

// The page answer: next position, more-pages flag, separator, records.
std::string PageAnswer(char kind, unsigned long long next, const std::string& query, bool more,
                       const std::string& records) {
  return Yes(Token(kind, std::to_string(next), query) + "\n" + (more ? "Y" : "N") + "\n" + records);
}

// A page of up to count records of the dates from begin to end, in the order
// the records came, from the one numbered start on: the lists of the dates
// are merged, so a page costs its records and the number of its dates,
// however many records are held. Gives the numbers of the page's records,
// the number the next page starts from and whether any records remain.
std::vector<size_t> DatePage(const std::map<std::string, std::vector<size_t>>& byDate,
                             const std::string& begin, const std::string& end,
                             unsigned long long start, size_t count, unsigned long long& next,
                             bool& more) {
  using Run = std::pair<std::vector<size_t>::const_iterator, std::vector<size_t>::const_iterator>;
  const auto later = [](const Run& a, const Run& b) { return *a.first > *b.first; };
  std::priority_queue<Run, std::vector<Run>, decltype(later)> runs(later);
  for (auto date = byDate.lower_bound(begin); date != byDate.end() && date->first <= end; ++date) {
    const auto first = std::lower_bound(date->second.begin(), date->second.end(), start);
    if (first != date->second.end()) runs.push({first, date->second.end()});
  }
  std::vector<size_t> page;
  next = start;
  while (page.size() < count && !runs.empty()) {
    Run run = runs.top();
    runs.pop();
    page.push_back(*run.first);
    next = *run.first + 1;
    if (++run.first != run.second) runs.push(run);
  }
  more = !runs.empty();
  if (more) next = *runs.top().first;
  return page;
}

bool ParseCount(const std::string* text, size_t& count) {
  if (text == nullptr || text->empty() || text->size() > 4 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  count = std::stoul(*text);
  return count >= 1;
}

}  // namespace

std::string PaymentServer::SettledPage(const Merchant& merchant, const Fields& fields) {
  const std::string* begin = Field(fields, "BeginDate");
  const std::string* end = Field(fields, "EndDate");
  const std::string* type = Field(fields, "type");
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (begin == nullptr || end == nullptr || type == nullptr || pos == nullptr) {
    return No(kMissingField);
  }
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  if (*type != "0" && *type != "1" && *type != "2" && *type != "3") return No(kMissingField);
  const int recordType = (*type)[0] - '0';
  const bool bySettleDate = recordType == 1 || recordType == 3;
  const bool withSerial = recordType >= 2;
  const std::string query = *type + "/" + *begin + "/" + *end;
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'S', query, cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  const Index& index = index_[merchant.coNo];
  unsigned long long next = 0;
  bool more = false;
  std::string records;
  for (size_t i : DatePage(bySettleDate ? index.settledBySettleDate : index.settledByTradeDate,
                           *begin, *end, start, count, next, more)) {
    const SettledOrder& o = settled_[i];
    records += Lines({o.tradeDate, o.processDate, o.amount, o.billNo, o.status, o.cardType, o.fee});
    records += bySettleDate ? Lines({o.merchantPara}) : Lines({o.bankAcceptDate, o.bankAcceptTime});
    if (withSerial) records += Lines({o.bankSerialNo});
  }
  return PageAnswer('S', next, query, more, records);
}

std::string PaymentServer::UnsettledPage(const Merchant& merchant, const Fields& fields) {
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (pos == nullptr) return No(kMissingField);
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'U', "all", cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  const std::set<unsigned long long>& numbers = index_[merchant.coNo].unsettled;
  auto it = numbers.lower_bound(start);
  unsigned long long next = start;
  std::string records;
  for (size_t n = 0; n < count && it != numbers.end(); ++n, ++it) {
    const UnsettledOrder& o = unsettled_.at(*it);
    records += Lines({o.tradeDate, o.amount, o.billNo, o.transSerialNo});
    next = *it + 1;
  }
  const bool more = it != numbers.end();
  if (more) next = *it;
  return PageAnswer('U', next, "all", more, records);
}

std::string PaymentServer::RefundPage(const Merchant& merchant, const Fields& fields) {
  const std::string* begin = Field(fields, "BeginDate");
  const std::string* end = Field(fields, "EndDate");
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (begin == nullptr || end == nullptr || pos == nullptr) return No(kMissingField);
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  const std::string query = *begin + "/" + *end;
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'F', query, cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  unsigned long long next = 0;
  bool more = false;
  std::string records;
  for (size_t i : DatePage(index_[merchant.coNo].refunds, *begin, *end, start, count, next, more)) {
    const RefundRecord& r = refunds_[i];
    records += Lines({r.refundSerialNo, r.billNo, r.refNo, r.billDate, r.currency, r.refundAmount,
                      r.feeAmount, r.bankAcceptDate, r.bankAcceptTime, r.operatorNo, r.refundDate,
                      r.refundTime, r.refundDesc});
  }
  return PageAnswer('F', next, query, more, records);
}

}  // namespace sandbox
