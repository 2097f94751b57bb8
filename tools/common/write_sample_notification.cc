// Writes the tools' built-in sample notification (GBK, no line end) to the
// file named by its one argument, so that it also ships as a file to read.
#include <cstdio>
#include <cstring>

#include "tools/common/sample_notification.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t size = std::strlen(tools::kSampleNotification);
  const bool written = std::fwrite(tools::kSampleNotification, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
