// A download file: created new or emptied, written as raw bytes through a
// buffer of its own, so "\r\n" reaches the disk as it is.
#ifndef TOOLS_ORDER_DOWNLOAD_OUTPUT_FILE_H_
#define TOOLS_ORDER_DOWNLOAD_OUTPUT_FILE_H_

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/identity.h"

namespace halvet {

// A failed write or close, with the file system's message and the file's name.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes the file; Close() reports what this cannot
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates path for writing, or empties it where it is a regular file of a
  // single link; path is walked with as (files::Place). False with the file
  // system's message in *error when it cannot, when path names anything
  // else, or when it holds a NUL.
  bool Open(const std::string& path, const files::Identity* as, std::string* error);

  void Write(std::string_view bytes) {
    if (bytes.size() <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  void Write(char c) {
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = c;
  }

  // Writes the parts with c between each two. The parts lie one after
  // another in one text, each but the last followed by one byte of its own
  // (a field and its line feed), so that a run that fits the buffer is
  // copied at once.
  void WriteJoined(const std::string_view* parts, size_t count, char c);

  // Writes out what the buffer holds; throws FileError.
  void Flush();
  // Flushes and closes; throws FileError. Closing twice does nothing.
  void Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  void WriteSlow(std::string_view bytes);
  void WriteAll(const char* data, size_t size);
  [[noreturn]] void Fail(int err);

  int fd_ = -1;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// The system's message for err about path.
std::string FileMessage(const std::string& path, int err);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_OUTPUT_FILE_H_
