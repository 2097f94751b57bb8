// Runs the openssl command-line tool for tests that check our results
// against it.
#ifndef PLATFORM_TESTING_OPENSSL_TOOL_H_
#define PLATFORM_TESTING_OPENSSL_TOOL_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace testing_support {

// Runs `openssl <args> -in <input file> -out <output file>` and returns what
// it wrote, or absent when it failed.
std::optional<foundation::Data> RunOpenssl(const std::vector<std::string>& args,
                                           const foundation::Data& input);

// Lowercase hexadecimal digits of the bytes.
std::string Hex(const foundation::Data& data);

}  // namespace testing_support

#endif  // PLATFORM_TESTING_OPENSSL_TOOL_H_
