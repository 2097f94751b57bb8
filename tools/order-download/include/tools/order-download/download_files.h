// The two files of a download: their names, the summary headers, and the
// writers that cut the library's result text (one field per line, no record
// separator) into comma-separated data lines and a summary of counts and
// totals. File contents are GBK bytes as they came; names are UTF-8.
#ifndef TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FILES_H_
#define TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FILES_H_

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/order-download/output_file.h"

namespace halvet {

// n in decimal, left-padded with '0' to width characters.
std::string ZeroPad(int n, int width);
// YYYYMMDD.
std::string FormatDate(int year, int month, int day);
// Today's local date as YYYYMMDD.
std::string GetTodayString();

struct DownloadFileNames {
  std::string data;
  std::string summary;
};

// The names of a download's files in dir. begin and end are the kind's range
// (kinds 0 and 3), settle the settlement date (kind 1), today the date of an
// unsettled download (kind 2). An unknown kind gives empty names.
DownloadFileNames FileNames(int kind, const std::string& dir, const std::string& begin,
                            const std::string& end, const std::string& settle,
                            const std::string& today);

// Writes the kind's summary header; the dates are GBK. Throws FileError.
void WriteSummaryHeader(OutputFile& summary, int kind, const std::string& begin,
                        const std::string& end, const std::string& settle,
                        const std::string& today);

// Walks the library's result text a field at a time. A field is the text up
// to the next line feed, or up to the end of the text when no line feed is
// left; what an unended field or a short record means is each writer's own
// rule.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view text) : text_(text) {}

  // True once the whole text has been read.
  bool AtEnd() const { return position_ == text_.size(); }

  // The field at the cursor. The cursor moves past the field's line feed, or
  // stays at the end of the text.
  std::string_view ReadField() {
    const size_t left = text_.size() - position_;
    const char* start = text_.data() + position_;
    const void* lf = left == 0 ? nullptr : std::memchr(start, '\n', left);
    if (lf == nullptr) {
      position_ = text_.size();
      ended_ = false;
      return std::string_view(start, left);
    }
    const size_t size = static_cast<size_t>(static_cast<const char*>(lf) - start);
    position_ += size + 1;
    ended_ = true;
    return std::string_view(start, size);
  }

  // Whether a line feed ended the field read last.
  bool Ended() const { return ended_; }

 private:
  std::string_view text_;
  size_t position_ = 0;
  bool ended_ = false;
};

// The decimal number at the start of field (white space, sign, digits,
// point, exponent; the longest such beginning), or 0 when there is none.
// The same whatever the locale.
double ReadNumber(std::string_view field);

// The message of a failed write, at most 254 characters.
std::string GetExceptionMessage(const FileError& e);

// Each writer writes its data lines, closes the data file, then writes its
// summary lines and closes the summary file. On false *error holds the
// message of the first failed write or flush; the writer still closes both
// files, and every line written before the failure reaches its file.

// Unsettled orders, 4 fields a record; a BillNo of ten '0' skips the record.
bool WriteUnsettledRecords(OutputFile& data, OutputFile& summary, std::string_view text,
                           std::string* error);

// Settled orders: 9 fields a record by transaction date, 8 by settlement
// date, one more with the bank's serial number. The text comes as the pages
// of a paged download, in order; the files are those of the pages joined, a
// record or a field that runs from one page into the next included.
bool WriteSettledRecords(OutputFile& data, OutputFile& summary,
                         const std::vector<std::string_view>& pages, std::string* error,
                         bool keepSerial, bool bySettleDate);

// Refund records, 13 fields a record; an empty first field ends the reading.
bool WriteRefundRecords(OutputFile& data, OutputFile& summary, std::string_view text,
                        std::string* error);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FILES_H_
