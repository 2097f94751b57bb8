// The client library's message for a status code, for the dialogs.
#ifndef TOOLS_ORDER_DOWNLOAD_LIBRARY_MESSAGE_H_
#define TOOLS_ORDER_DOWNLOAD_LIBRARY_MESSAGE_H_

#include <string>

namespace halvet {

// GetLastErr's text for status, copied at once and turned into UTF-8.
std::string LibraryMessage(int status);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_LIBRARY_MESSAGE_H_
