#include "concat_pages.h"

#include <string>

#include "app.h"
#include "result_buffer.h"
#include "status.h"

namespace melvane {

namespace {

constexpr int kWholeRangePageSize = 100;

}  // namespace

int concatSettled::fetch(int count, std::string& answer) {
  return theApp.agent.FetchSettledPage(beginDate, endDate, recordType, count, answer);
}

int concatUnsettled::fetch(int count, std::string& answer) {
  return theApp.agent.FetchUnsettledPage(count, answer);
}

int concatAll(concatPages& fetcher, char** out) {
  CAgent& agent = theApp.agent;
  agent.PageReset();
  *out = nullptr;
  // Each page goes straight into the one growing result; nothing of it is
  // kept beside that.
  GrowingResult result;
  std::string page;
  do {
    const int status = fetcher.fetch(kWholeRangePageSize, page);
    if (status != kSuccess) return status;
    result.Append(page);
  } while (agent.HasNextPage() != 0);
  *out = result.Release();
  return kSuccess;
}

}  // namespace melvane
