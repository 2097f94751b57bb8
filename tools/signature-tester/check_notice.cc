#include "tools/signature-tester/check_notice.h"

#include "melvane.h"

namespace brevon {

std::string CheckNotice(const std::string& notice) {
  const int status = CheckInfoFromBank(kKeyFile, notice.c_str());
  if (status == 0) return "succeed!";
  return std::string("Failed with message: ") + GetLastErr(status);
}

}  // namespace brevon
