// Whole-range queries: every page of a query, from the first to the last,
// joined into one result buffer.
#ifndef CLIENT_CONCAT_PAGES_H_
#define CLIENT_CONCAT_PAGES_H_

#include <string>

namespace melvane {

// Fetches one page of one kind of query.
struct concatPages {
  virtual ~concatPages() = default;
  // One page of at most count records into answer; a status code.
  virtual int fetch(int count, std::string& answer) = 0;
};

// Settled orders of a date range, of one record type.
struct concatSettled : concatPages {
  concatSettled(const char* beginDate, const char* endDate, int recordType)
      : beginDate(beginDate), endDate(endDate), recordType(recordType) {}
  int fetch(int count, std::string& answer) override;

  const char* beginDate;
  const char* endDate;
  int recordType;
};

// All unsettled orders.
struct concatUnsettled : concatPages {
  int fetch(int count, std::string& answer) override;
};

// Resets the paging state and runs the fetcher to the last page. On success
// *out is a new result buffer with the pages joined as they came; on any
// failure it is null and the pages fetched so far are dropped.
int concatAll(concatPages& fetcher, char** out);

}  // namespace melvane

#endif  // CLIENT_CONCAT_PAGES_H_
