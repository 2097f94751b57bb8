// Merchants and records loaded from a tab-separated file.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

// Takes no lock itself, as each Add call does. Records from the lines before a bad one stay
// loaded.
void PaymentServer::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Lines are split at the newline only, so a file with CRLF ends still carries the carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    // getline gives no cell after a final tab: "a\tb\t" yields two, and the empty third is added
    // here.
    if (line.back() == '\t') f.push_back("");
    auto need = [&](size_t n) {
      // The count includes the kind, so a merchant's four fields need 5. Cells fill the structs by
      // position, so their order in the file must follow the members' order.
      if (f.size() != n) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": expected " +
                                 std::to_string(n) + " tab-separated fields");
      }
    };
    const std::string& kind = f[0];
    if (kind == "merchant") {
      need(5);
      AddMerchant({f[1], f[2], f[3], f[4]});
    } else if (kind == "settled") {
      need(13);
      AddSettled({f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]});
    } else if (kind == "unsettled") {
      need(6);
      AddUnsettled({f[1], f[2], f[3], f[4], f[5]});
    } else if (kind == "refund") {
      need(15);
      AddRefund({f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                 f[14]});
    } else {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown record kind");
    }
  }
}

}  // namespace sandbox
