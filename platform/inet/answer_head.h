// What the layer checks of an answer's header as libcurl hands it over, line
// by line: that it comes to its end, that its status line is HTTP's and no
// other line of it starts with "HTTP/", and that it gives its body one
// length, of at most 18 digits and not beside a Transfer-Encoding. A header
// ends where libcurl ends it: at the first line that starts with CR or LF
// ("\r\n", "\n", but also "\r\r\n" or "\rX-A: b\r\n"). libcurl by itself
// takes a connection closed inside the header as the end of a whole answer,
// a status line it cannot read (such as "http/1.1 500") as status 200, a
// proxy's code from a later line of its answer that reads as a status line,
// and the last of several Content-Length values as the body's length; it
// drops a length of 2^63 or more, or one beside a Transfer-Encoding, and
// then takes a body cut short as whole.
#ifndef PLATFORM_INET_ANSWER_HEAD_H_
#define PLATFORM_INET_ANSWER_HEAD_H_

#include <cstddef>
#include <string>

namespace inet {

// What the header lines of one transfer showed so far. Each status line
// starts a header of its own: an interim answer's, a proxy's, the next
// hop's.
struct AnswerHead {
  bool started = false;  // a status line came
  bool ended = false;    // the last header came to its end
  // The length the last header's Content-Length lines give, once one came,
  // without blanks (and, as a number, without leading zeros).
  std::string length;
  bool encoded = false;  // the last header has a Transfer-Encoding line
  // Why the answer is refused, when it is; the transfer was ended there.
  const char* fault = nullptr;
  // Running out of memory ended the transfer; to be raised afterwards, since
  // no exception may cross libcurl's C frames.
  bool outOfMemory = false;
};

// libcurl's header callback (CURLOPT_HEADERFUNCTION) over an AnswerHead:
// takes each header line in turn, and ends the transfer at the first fault.
std::size_t TrackHead(char* data, std::size_t size, std::size_t count, void* head);

}  // namespace inet

#endif  // PLATFORM_INET_ANSWER_HEAD_H_
