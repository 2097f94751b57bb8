// Result buffers: texts the library allocates for a caller, who gives them
// back with FreeBuffer.
#ifndef CLIENT_RESULT_BUFFER_H_
#define CLIENT_RESULT_BUFFER_H_

#include <cstddef>
#include <string>

namespace melvane {

// A new zero-terminated copy of text, room for exactly its bytes and the
// terminator. Throws std::bad_alloc.
char* NewResultBuffer(const std::string& text);

// A new buffer with room for length bytes and their terminator, for a caller
// that fills it itself. Throws std::bad_alloc.
char* AllocateResultBuffer(std::size_t length);

// Releases any result buffer of the library; null is allowed.
void ReleaseResultBuffer(char* buffer) noexcept;

// A result buffer filled piece by piece, such as the pages of a whole-range
// query. Large texts live in memory mapped for them alone, which grows in
// place (or is moved by the system without being copied), so the text is
// never held twice while it grows.
class GrowingResult {
 public:
  GrowingResult() = default;
  ~GrowingResult();

  GrowingResult(const GrowingResult&) = delete;
  GrowingResult& operator=(const GrowingResult&) = delete;

  // Adds bytes at the end. Throws std::bad_alloc; what was there stays.
  void Append(const char* data, std::size_t length);
  void Append(const std::string& text) { Append(text.data(), text.size()); }

  std::size_t size() const { return size_; }

  // The zero-terminated text as a result buffer for the caller, who gives it
  // back with ReleaseResultBuffer; it holds no more memory than the text's
  // pages. Throws std::bad_alloc.
  char* Release();

 private:
  void Reserve(std::size_t length);

  char* block_ = nullptr;  // the mapping, its header first
  std::size_t mapped_ = 0;
  std::size_t size_ = 0;
};

}  // namespace melvane

#endif  // CLIENT_RESULT_BUFFER_H_
