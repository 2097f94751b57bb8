// A text far longer than the memory it takes: length letters "a" and a zero,
// whose pages are a few megabytes of memory mapped again and again. For tests
// of texts too long for the library to take.
#ifndef SANDBOX_TESTING_HUGE_TEXT_H_
#define SANDBOX_TESTING_HUGE_TEXT_H_

#include <cstddef>

namespace sandbox {

class HugeText {
 public:
  // The length is a whole number of chunks (kChunk bytes) less one; throws
  // std::runtime_error when the address space cannot be had.
  explicit HugeText(size_t chunks);
  ~HugeText();

  HugeText(const HugeText&) = delete;
  HugeText& operator=(const HugeText&) = delete;

  static constexpr size_t kChunk = 8 << 20;

  const char* c_str() const { return static_cast<const char*>(base_); }
  size_t size() const { return chunks_ * kChunk - 1; }

 private:
  size_t chunks_;
  void* base_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_HUGE_TEXT_H_
