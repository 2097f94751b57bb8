/*
 * Passes bytes through the openssl tool by way of two temporary files and a shell command.
 * RunOpenssl writes the input file, runs the command, reads the output only on exit status 0, and
 * removes both files either way.
 */
#include "platform/testing/openssl_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

// mkstemp creates the file, so the name is taken from then on; the caller removes it.
std::string TempFile() {
  char path[] = "/tmp/openssl_tool_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  close(fd);
  return path;
}

// Within single quotes only the quote itself needs care: it's becomes 'it'\''s'.
std::string Quoted(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace

std::optional<foundation::Data> RunOpenssl(const std::vector<std::string>& args,
                                           const foundation::Data& input) {
  const std::string in = TempFile();
  const std::string out = TempFile();
  {
    // The stream closes at the end of this block, which flushes the bytes before the command reads
    // them.
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(input.data()),
            static_cast<std::streamsize>(input.size()));
  }
  std::string command = Quoted(OPENSSL_TOOL);
  for (const std::string& a : args) command += " " + Quoted(a);
  command += " -in " + Quoted(in) + " -out " + Quoted(out) + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::optional<foundation::Data> result;
  if (status == 0) {
    std::ifstream f(out, std::ios::binary);
    result = foundation::Data(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return result;
}

std::string Hex(const foundation::Data& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t b : data) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

}  // namespace testing_support
