// The payment server's wire, as tests and benchmarks speak it without the
// client library.
#ifndef SANDBOX_TESTING_WIRE_H_
#define SANDBOX_TESTING_WIRE_H_

#include <string>

namespace sandbox {

// A page position as a request body carries it: each of the 17 characters
// the server unescapes (space ^ & ` { } | ] [ " < > \ % = : /) as "%" and two
// upper-case hexadecimal digits, every other byte as it is.
std::string EscapePosition(const std::string& position);

}  // namespace sandbox

#endif  // SANDBOX_TESTING_WIRE_H_
