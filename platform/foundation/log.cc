/*
 * Turns a UTF-16 message into one line of UTF-8 and writes it straight to the standard error
 * descriptor, not through stdio. Log() puts together the head, the converted and escaped message
 * and the newline before anything is written. A message that fails to convert still gives an
 * entry, with no text after the head.
 */
#include "platform/foundation/log.h"

#include <errno.h>
#include <sys/time.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace foundation {

namespace {

std::string Utf8Lenient(std::u16string_view text) {
  // Three bytes per code unit are enough: U+20AC takes three for one unit, a surrogate pair four
  // for two.
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

void AppendEscaped(std::string* line, const std::string& bytes) {
  for (const char c : bytes) {
    // Bytes of multi-byte characters are 0x80 and up; as a signed char they would be negative and
    // end up escaped.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      *line += c;
    } else if (c == '\n') {
      *line += "\\n";
    } else if (c == '\r') {
      *line += "\\r";
    } else if (c == '\t') {
      *line += "\\t";
    } else {
      // Backslash, x, two digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      *line += hex;
    }
  }
}

void WriteAll(const std::string& line) {
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the log is gone; nothing to report it to
    // write() may take only part of the line; the next round sends the rest.
    written += static_cast<size_t>(n);
  }
}

}  // namespace

void Log(std::u16string_view message) {
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  char stamp[64];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  char head[160];
  // Microseconds are cut to milliseconds and padded with zeros: 45678 gives .045.
  std::snprintf(head, sizeof head, "%.*s.%03ld %s[%d:%d] ", static_cast<int>(length), stamp,
                static_cast<long>(now.tv_usec / 1000), program_invocation_short_name,
                static_cast<int>(getpid()), static_cast<int>(gettid()));
  std::string line = head;
  AppendEscaped(&line, Utf8Lenient(message));
  line += '\n';
  // One write, so that entries of several threads do not interleave.
  WriteAll(line);
}

}  // namespace foundation
