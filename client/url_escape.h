// Percent-escaping of the paging position that goes back to the server.
#ifndef CLIENT_URL_ESCAPE_H_
#define CLIENT_URL_ESCAPE_H_

#include <string>

namespace melvane {

// Replaces each of the 17 characters the server's page request cannot carry
// bare (space ^ & ` { } | ] [ " < > \ % = : /) by "%" and two upper-case hex
// digits. Every other byte, those of 128 and above included, is kept.
std::string UrlEscape(const std::string& text);

}  // namespace melvane

#endif  // CLIENT_URL_ESCAPE_H_
