/*
 * Builds the server's flagged text answers, looks up request fields and undoes percent escapes, in
 * functions that keep no state between calls.
 */
#include "protocol.h"

#include <cctype>

namespace sandbox {
namespace protocol {

std::string Yes(const std::string& payload) { return "Y\n" + payload; }
std::string No(const std::string& message) { return "N" + message + "\n"; }
std::string Expired() { return "R\n"; }

std::string Lines(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += f + "\n";
  return out;
}

// The pointer refers into fields, so it lasts only while that vector is unchanged; of duplicate
// keys the first wins.
const std::string* Field(const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& key) {
  for (const auto& kv : fields) {
    if (kv.first == key) return &kv.second;
  }
  return nullptr;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Two hex digits must follow the sign: "%41" gives "A", while "%4" or "%zz" stays as it came.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace protocol
}  // namespace sandbox
