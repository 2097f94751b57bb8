#include "answer_head.h"

#include <new>
#include <string_view>

namespace inet {

namespace {

constexpr char kBadStatusLine[] = "invalid status line in the answer";
constexpr char kTwoLengths[] = "conflicting Content-Length values in the answer";
constexpr char kBadLength[] = "invalid Content-Length value in the answer";
constexpr char kTwoFramings[] = "both Transfer-Encoding and Content-Length in the answer";
constexpr char kStatusInHeader[] = "status line inside the answer's header";

// The most digits a body length may have, leading zeros aside: 18 stay
// below 2^63, at which libcurl drops the length and reads the body until the
// peer closes.
constexpr std::size_t kMaxLengthDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text starts with prefix, letters in either case.
bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// HTTP's status line: "HTTP/", the version (a digit, or a digit, "." and a
// digit: "HTTP/2 200" is one), one or more spaces and a three-digit code,
// after which the line ends or goes on with anything but a fourth digit.
bool IsStatusLine(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return false;
  std::size_t at = 5;
  if (at == line.size() || !IsDigit(line[at++])) return false;
  if (at + 1 < line.size() && line[at] == '.' && IsDigit(line[at + 1])) at += 2;
  if (at == line.size() || line[at] != ' ') return false;
  while (at < line.size() && line[at] == ' ') ++at;
  for (int digit = 0; digit < 3; ++digit, ++at) {
    if (at == line.size() || !IsDigit(line[at])) return false;
  }
  return at == line.size() || !IsDigit(line[at]);
}

// The value of the header line when its field has the name, in either case
// and directly followed by its colon, as libcurl matches the fields it
// reads; false for another field.
bool FieldValue(std::string_view line, std::string_view name, std::string_view* value) {
  if (line.size() <= name.size() || line[name.size()] != ':' || !StartsWithAnyCase(line, name)) {
    return false;
  }
  *value = line.substr(name.size() + 1);
  return true;
}

// Whether the element, without its leading zeros, is a length as HTTP
// writes it and within what libcurl holds: 1 to kMaxLengthDigits digits, no
// sign and nothing after them.
bool IsLength(std::string_view element) {
  if (element.empty() || element.size() > kMaxLengthDigits) return false;
  for (const char c : element) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Reads a Content-Length value (a list may repeat the value, "5, 5") into
// the length already known, if any; the first one known becomes it. Elements
// are compared without their blanks and a number without its leading zeros;
// empty elements are no elements (a value of none libcurl refuses itself,
// before the line comes here). Returns why the value is refused, or null.
const char* ReadLength(std::string_view value, std::string* length) {
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t end = value.find(',', start);
    if (end == std::string_view::npos) end = value.size();
    std::string_view element = value.substr(start, end - start);
    start = end + 1;
    while (!element.empty() && IsBlank(element.front())) element.remove_prefix(1);
    while (!element.empty() && IsBlank(element.back())) element.remove_suffix(1);
    while (element.size() > 1 && element[0] == '0' && IsDigit(element[1])) {
      element.remove_prefix(1);
    }
    if (element.empty()) continue;
    if (!IsLength(element)) return kBadLength;
    if (length->empty()) {
      length->assign(element);
    } else if (*length != element) {
      return kTwoLengths;
    }
  }
  return nullptr;
}

// Why a line inside a header is refused, or null. Throws std::bad_alloc.
const char* CheckHeaderLine(std::string_view line, AnswerHead& head) {
  // libcurl takes a proxy's code from any later line of its answer that
  // reads as a status line ("HTTP/1.1 200 :"), "HTTP/" in capitals only. No
  // field's name starts so: a header of either peer that holds such a line
  // is refused.
  if (line.substr(0, 5) == "HTTP/") return kStatusInHeader;
  // libcurl drops the length beside any Transfer-Encoding, even one it does
  // not decode, and reads the body by its chunks or until the peer closes:
  // a body cut short would pass as whole.
  std::string_view value;
  if (FieldValue(line, "Content-Length", &value)) {
    if (const char* fault = ReadLength(value, &head.length)) return fault;
    return head.encoded ? kTwoFramings : nullptr;
  }
  if (FieldValue(line, "Transfer-Encoding", &value)) {
    head.encoded = true;
    return head.length.empty() ? nullptr : kTwoFramings;
  }
  return nullptr;
}

}  // namespace

std::size_t TrackHead(char* data, std::size_t size, std::size_t count, void* sink) {
  AnswerHead& head = *static_cast<AnswerHead*>(sink);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  // Any line that starts with CR or LF ends the header, as it ends libcurl's
  // reading of it; libcurl hands the whole line over ("\rX-A: b\r\n").
  if (!line.empty() && (line.front() == '\r' || line.front() == '\n')) {
    head.ended = true;
    return n;
  }
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // libcurl knows a status line by its "HTTP/" in either case; after a
  // header's end, any other line is a trailer of a chunked body.
  if (!head.started || (head.ended && StartsWithAnyCase(line, "HTTP/"))) {
    head.started = true;
    head.ended = false;
    head.length.clear();
    head.encoded = false;
    if (!IsStatusLine(line)) {
      head.fault = kBadStatusLine;
      return 0;
    }
    return n;
  }
  if (head.ended) return n;  // a trailer
  try {
    head.fault = CheckHeaderLine(line, head);
  } catch (const std::bad_alloc&) {
    head.outOfMemory = true;
    return 0;
  }
  return head.fault == nullptr ? n : 0;
}

}  // namespace inet
