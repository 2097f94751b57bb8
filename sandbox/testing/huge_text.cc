#include "sandbox/testing/huge_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace sandbox {

HugeText::HugeText(size_t chunks) : chunks_(chunks), base_(MAP_FAILED) {
  if (chunks == 0 || chunks > static_cast<size_t>(-1) / kChunk) {
    throw std::runtime_error("no such text");
  }
  // Two chunks of memory: one of letters only, and the last one, whose last
  // byte ends the text.
  const int fd = memfd_create("huge-text", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 2 * kChunk) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot make the text's memory");
  }
  void* both = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (both == MAP_FAILED) {
    close(fd);
    throw std::runtime_error("cannot make the text's memory");
  }
  std::memset(both, 'a', 2 * kChunk - 1);
  static_cast<char*>(both)[2 * kChunk - 1] = '\0';
  munmap(both, 2 * kChunk);

  // The text's addresses in one piece, then each chunk mapped into them.
  base_ = mmap(nullptr, chunks * kChunk, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  bool ok = base_ != MAP_FAILED;
  for (size_t i = 0; ok && i < chunks; ++i) {
    const off_t offset = i + 1 == chunks ? static_cast<off_t>(kChunk) : 0;
    ok = mmap(static_cast<char*>(base_) + i * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd,
              offset) != MAP_FAILED;
  }
  close(fd);
  if (!ok) {
    if (base_ != MAP_FAILED) munmap(base_, chunks * kChunk);
    throw std::runtime_error("cannot map the text");
  }
}

HugeText::~HugeText() { munmap(base_, chunks_ * kChunk); }

}  // namespace sandbox
