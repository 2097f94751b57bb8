/*
 * Maps the client library's status to text: 0 means success, anything else a prefixed failure
 * message.
 */
#include "check_notice.h"

#include "melvane.h"
#include "tools/signature-tester/texts.h"

namespace brevon {

std::string CheckNotice(const std::string& notice) {
  const int status = CheckInfoFromBank(kKeyFile, notice.c_str());
  if (status == 0) return texts::kSucceed;
  return texts::kFailed + std::string(GetLastErr(status));
}

}  // namespace brevon
