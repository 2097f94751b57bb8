#include "tools/order-download/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/files.h"
#include "platform/files/place.h"

namespace halvet {

namespace {

// Opens name in folder for writing, empty: a file made new, or one there
// already that is a regular file of a single link. Nothing else is opened,
// as a FIFO would block and a device acts on being opened, and nothing is
// emptied before it is checked, as a second link may name another's file.
// errno says why not: EISDIR for a folder, ENXIO for a FIFO, socket or
// device, EMLINK for a file of several links.
int OpenPlainFile(int folder, const std::string& name) {
  const int made =
      openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (made >= 0 || errno != EEXIST) return made;
  const files::UniqueFd found(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (found.get() < 0 || fstat(found.get(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  if (st.st_nlink != 1) {
    errno = EMLINK;
    return -1;
  }
  // The very file looked at, opened through its descriptor with the rights
  // in force.
  files::UniqueFd file(
      open(files::DescriptorPath(found.get()).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0 || ftruncate(file.get(), 0) != 0) return -1;
  return file.Release();
}

}  // namespace

std::string FileMessage(const std::string& path, int err) {
  char text[256];
  // The GNU strerror_r returns its message, in text or elsewhere.
  const char* message = strerror_r(err, text, sizeof(text));
  return path + ": " + message;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const std::string& path, const files::Identity* as, std::string* error) {
  // The system would take the name only as far as its first NUL, which names
  // another file; the message shows each NUL as "\0", so that it is seen.
  if (path.find('\0') != std::string::npos) {
    std::string shown;
    for (const char c : path) {
      if (c == '\0') {
        shown += "\\0";
      } else {
        shown += c;
      }
    }
    *error = FileMessage(shown, EINVAL);
    return false;
  }
  // Where its links lead, walked with as, and in another user's folder with
  // that user's rights, so that root writing into a user's folder opens only
  // what the user could.
  int fd = -1;
  if (!files::WorkIn(path, false, as, [&fd](int folder, const std::string& name) {
        fd = OpenPlainFile(folder, name);
        return fd >= 0;
      })) {
    *error = FileMessage(path, errno);
    return false;
  }
  fd_ = fd;
  path_ = path;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  used_ = 0;
  return true;
}

void OutputFile::WriteSlow(std::string_view bytes) {
  Flush();
  if (bytes.size() < kBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  } else {
    WriteAll(bytes.data(), bytes.size());
  }
}

void OutputFile::WriteJoined(const std::string_view* parts, size_t count, char c) {
  if (count == 0) return;
  const char* const begin = parts[0].data();
  const size_t size =
      static_cast<size_t>(parts[count - 1].data() + parts[count - 1].size() - begin);
  if (size > kBufferSize - used_ && size <= kBufferSize) Flush();
  if (size <= kBufferSize - used_) {
    // One copy of the whole run, then c over the byte after each part.
    char* const out = buffer_.get() + used_;
    std::memcpy(out, begin, size);
    for (size_t i = 0; i + 1 < count; ++i) out[parts[i].data() + parts[i].size() - begin] = c;
    used_ += size;
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) Write(c);
    Write(parts[i]);
  }
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  const size_t n = used_;
  used_ = 0;
  WriteAll(buffer_.get(), n);
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
}

void OutputFile::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void OutputFile::Fail(int err) { throw FileError(FileMessage(path_, err)); }

}  // namespace halvet
