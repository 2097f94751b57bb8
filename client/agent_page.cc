// One page of a paged query: the page request around the command's own
// parameters, and the page answer's position and more-pages flag.
#include <string>

#include "agent.h"
#include "status.h"
#include "texts.h"
#include "url_escape.h"

namespace melvane {

namespace {

constexpr int kMinPageSize = 1;
constexpr int kMaxPageSize = 500;

}  // namespace

int CAgent::QueryPage(const char* command, const std::string& params, int count, int failCode,
                      const char* whileText, std::string& answer) {
  if (count < kMinPageSize || count > kMaxPageSize) {
    lastError = texts::kPageSizeRange;
    return failCode;
  }
  const std::string pageParams =
      params + "&Count=" + std::to_string(count) + "&pos=" + UrlEscape(pagePos);
  const int status = RequestWithLogon(command, pageParams, answer, failCode, whileText);
  if (status != kSuccess) return status;

  // The payload: position, line feed, more-pages flag, one separator, records.
  const std::string::size_type i = answer.find('\n');
  if (i == std::string::npos) {
    lastError = texts::kPageAnswerInvalid;
    return failCode;
  }
  pagePos.assign(answer, 0, i);
  if (answer.size() <= i + 2) {
    // The position is already taken; the flag stays as it was.
    lastError = texts::kPageAnswerTooShort;
    return failCode;
  }
  hasNextPage = answer[i + 1] == 'Y' ? 1 : 0;
  answer.erase(0, i + 3);
  return kSuccess;
}

int CAgent::FetchSettledPage(const char* beginDate, const char* endDate, int recordType, int count,
                             std::string& answer) {
  const std::string params = std::string("BeginDate=") + beginDate + "&EndDate=" + endDate +
                             "&type=" + std::to_string(recordType) + "&Version=1";
  return QueryPage("DirectQuerySettledOrderByPage", params, count, kCannotGetSettled,
                   texts::kWhileQuerySettledOrder, answer);
}

int CAgent::FetchUnsettledPage(int count, std::string& answer) {
  // No parameters of its own: the request carries an empty field after the
  // serial number, the form this command takes on the wire.
  return QueryPage("DirectQueryUnsettledOrderByPage", std::string(), count, kCannotGetUnsettled,
                   texts::kWhileQueryUnsettledOrder, answer);
}

int CAgent::FetchRefundPage(const char* beginDate, const char* endDate, int count,
                            std::string& answer) {
  const std::string params =
      std::string("BeginDate=") + beginDate + "&EndDate=" + endDate + "&Version=1";
  return QueryPage("DirectQueryRefundByDate", params, count, kCannotGetRefund,
                   texts::kWhileQueryRefund, answer);
}

}  // namespace melvane
