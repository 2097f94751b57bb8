#include "client/concat_pages.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "client/result_buffer.h"
#include "client/status.h"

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
  // The pages are kept as they came and joined once, into the result buffer,
  // so a long download never copies what it has gathered so far.
  std::vector<std::string> pages;
  std::string::size_type total = 0;
  do {
    std::string page;
    const int status = fetcher.fetch(kWholeRangePageSize, page);
    if (status != kSuccess) return status;
    total += page.size();
    pages.push_back(std::move(page));
  } while (agent.hasNextPage != 0);

  char* buffer = AllocateResultBuffer(total);
  char* end = buffer;
  for (const std::string& page : pages) {
    std::memcpy(end, page.data(), page.size());
    end += page.size();
  }
  *end = '\0';
  *out = buffer;
  return kSuccess;
}

}  // namespace melvane
