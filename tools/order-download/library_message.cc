#include "tools/order-download/library_message.h"

#include "melvane.h"
#include "tools/order-download/gbk.h"

namespace halvet {

std::string LibraryMessage(int status) { return GbkToUtf8(GetLastErr(status)); }

}  // namespace halvet
