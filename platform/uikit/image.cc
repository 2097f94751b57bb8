#include "platform/uikit/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/coregraphics/context.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/screen.h"

namespace uikit {

namespace {

// Well above any key or background image.
constexpr std::size_t kLargestImageFile = 16 << 20;

class File {
 public:
  // Opened without waiting: a FIFO with no writer opens at once.
  explicit File(const std::filesystem::path& path)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The bytes of a regular file of at most kLargestImageFile bytes; nothing
// for anything else (a folder, a FIFO, a device, a bigger file), which is
// then as if no file were there.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path) {
  const File file(path);
  struct stat st {};
  if (file.fd() < 0 || fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) > kLargestImageFile) {
    return std::nullopt;
  }
  // One byte more than allowed shows a file that grew since.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.fd(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > kLargestImageFile) return std::nullopt;
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, kLargestImageFile + 1));
  }
  bytes.resize(got);
  return bytes;
}

struct Candidate {
  std::filesystem::path path;
  CGFloat scale;
};

// The files that may hold the image, best first.
std::vector<Candidate> Candidates(const std::string& name) {
  const std::filesystem::path folder = foundation::Bundle::mainBundle().resourcePath();
  std::filesystem::path file(name);
  if (!file.has_extension()) file += ".png";
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  std::vector<Candidate> candidates;
  const auto scale = static_cast<int>(std::lround(UIScreen::mainScreen().scale()));
  if (scale >= 2) {
    candidates.push_back(
        {folder / file.parent_path() / (stem + "@" + std::to_string(scale) + "x" + extension),
         static_cast<CGFloat>(scale)});
  }
  candidates.push_back({folder / file, 1});
  return candidates;
}

// The image of that name read from the resource folder, or none.
std::shared_ptr<UIImage> FindImage(const std::u16string& name) {
  const std::optional<std::string> utf8 = foundation::Utf8(name);
  if (!utf8 || utf8->empty()) return nullptr;
  for (const Candidate& candidate : Candidates(*utf8)) {
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(candidate.path);
    if (!bytes) continue;
    CGImageRef image = coregraphics::CGImageCreateWithPNGData(*bytes);
    if (!image) continue;  // not a PNG: as if it were not there
    return std::make_shared<UIImage>(std::move(image), candidate.scale);
  }
  return nullptr;
}

}  // namespace

UIImage::UIImage(CGImageRef image, CGFloat scale) : image_(std::move(image)), scale_(scale) {}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::u16string& name) {
  // The image found for a name, while the resource folder and the screen's
  // scale stay as they were: a key pad asks for its pictures by name on
  // every draw pass. A name not found is looked for again next time; a
  // picture found is kept decoded.
  struct Found {
    std::string folder;
    CGFloat scale = 0;
    std::map<std::u16string, std::shared_ptr<UIImage>> images;
  };
  static Found found;
  const std::string& folder = foundation::Bundle::mainBundle().resourcePath();
  const CGFloat scale = UIScreen::mainScreen().scale();
  if (found.folder != folder || found.scale != scale) found = Found{folder, scale, {}};
  const auto known = found.images.find(name);
  if (known != found.images.end()) return known->second;
  std::shared_ptr<UIImage> image = FindImage(name);
  // A few dozen pictures are in use; a larger set is started afresh.
  if (found.images.size() >= 256) found.images.clear();
  if (image) found.images.emplace(name, image);
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(CGImageRef image, CGFloat scale) {
  if (!image) return nullptr;
  return std::make_shared<UIImage>(std::move(image), scale > 0 ? scale : 1);
}

CGSize UIImage::size() const {
  return CGSize{static_cast<CGFloat>(coregraphics::CGImageGetWidth(image_)) / scale_,
                static_cast<CGFloat>(coregraphics::CGImageGetHeight(image_)) / scale_};
}

void UIImage::drawInRect(CGRect rect) const {
  coregraphics::CGContext* context = UIGraphicsGetCurrentContext();
  // A picture's first row goes up in a y-up space; flipped around the
  // rectangle it stands upright in the views' y-down space.
  coregraphics::CGContextSaveGState(context);
  coregraphics::CGContextTranslateCTM(context, 0, rect.origin.y * 2 + rect.size.height);
  coregraphics::CGContextScaleCTM(context, 1, -1);
  coregraphics::CGContextDrawImage(context, rect, image_);
  coregraphics::CGContextRestoreGState(context);
}

std::optional<foundation::Data> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
  if (!image) return std::nullopt;
  return coregraphics::CGImageCreatePNGData(image->CGImage());
}

}  // namespace uikit
