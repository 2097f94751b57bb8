#include "client/result_buffer.h"

#include <cstring>

namespace melvane {

char* NewResultBuffer(const std::string& text) {
  char* buffer = new char[text.size() + 1];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

char* AllocateResultBuffer(std::size_t length) { return new char[length + 1]; }

void ReleaseResultBuffer(char* buffer) { delete[] buffer; }

}  // namespace melvane
