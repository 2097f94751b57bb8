#include "result_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace melvane {

namespace {

// Every result buffer starts behind a header that says how to give its memory
// back: mapped bytes for a mapping of its own, 0 for a block from malloc. Its
// size keeps the text as aligned as malloc's blocks are.
struct alignas(16) Header {
  std::size_t mapped;
};
constexpr std::size_t kHeader = sizeof(Header);

char* TextOf(void* block) { return static_cast<char*>(block) + kHeader; }
Header* HeaderOf(char* text) { return reinterpret_cast<Header*>(text - kHeader); }

// Room for length bytes, the terminator and the header, or 0 when that
// cannot even be counted.
std::size_t BlockSize(std::size_t length) {
  if (length > static_cast<std::size_t>(-1) - kHeader - 1) return 0;
  return length + kHeader + 1;
}

std::size_t PageRounded(std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (size > static_cast<std::size_t>(-1) - page) return 0;
  return (size + page - 1) / page * page;
}

// The first mapping is this large; only what is written to it takes memory.
constexpr std::size_t kFirstMapping = 64 * 1024;

}  // namespace

char* AllocateResultBuffer(std::size_t length) {
  const std::size_t size = BlockSize(length);
  void* block = size != 0 ? std::malloc(size) : nullptr;
  if (block == nullptr) throw std::bad_alloc();
  static_cast<Header*>(block)->mapped = 0;
  return TextOf(block);
}

char* NewResultBuffer(const std::string& text) {
  char* buffer = AllocateResultBuffer(text.size());
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

void ReleaseResultBuffer(char* buffer) noexcept {
  if (buffer == nullptr) return;
  Header* header = HeaderOf(buffer);
  if (header->mapped != 0) {
    munmap(header, header->mapped);
  } else {
    std::free(header);
  }
}

GrowingResult::~GrowingResult() {
  if (block_ != nullptr) munmap(block_, mapped_);
}

void GrowingResult::Reserve(std::size_t length) {
  const std::size_t needed = BlockSize(length);
  if (needed == 0) throw std::bad_alloc();
  if (needed <= mapped_) return;
  // Half as much again as held so far, so that growing by pages costs a
  // number of steps that grows with the logarithm of the text.
  std::size_t wanted = mapped_ == 0 ? kFirstMapping : mapped_ + mapped_ / 2;
  if (wanted < mapped_ || wanted < needed) wanted = needed;
  const std::size_t size = PageRounded(wanted);
  if (size == 0) throw std::bad_alloc();
  void* block = block_ == nullptr ? mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : mremap(block_, mapped_, size, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) throw std::bad_alloc();
  block_ = static_cast<char*>(block);
  mapped_ = size;
}

void GrowingResult::Append(const char* data, std::size_t length) {
  if (length > static_cast<std::size_t>(-1) - size_) throw std::bad_alloc();
  Reserve(size_ + length);
  if (length != 0) std::memcpy(TextOf(block_) + size_, data, length);
  size_ += length;
}

char* GrowingResult::Release() {
  Reserve(size_);
  // The caller may hold the text long: the room grown for more pages is
  // given back. Shrinking in place cannot move the text; should it fail all
  // the same, the mapping stays whole and is released whole.
  const std::size_t trimmed = PageRounded(BlockSize(size_));
  if (trimmed < mapped_ && mremap(block_, mapped_, trimmed, 0) != MAP_FAILED) mapped_ = trimmed;
  char* text = TextOf(block_);
  text[size_] = '\0';
  reinterpret_cast<Header*>(block_)->mapped = mapped_;
  block_ = nullptr;
  mapped_ = 0;
  size_ = 0;
  return text;
}

}  // namespace melvane
