/*
 * Turns a status code into the library's message in UTF-8.
 */
#include "library_message.h"

#include "melvane.h"
#include "tools/common/gbk.h"

namespace halvet {

std::string LibraryMessage(int status) { return tools::GbkToUtf8(GetLastErr(status)); }

}  // namespace halvet
