// Bitmap images: premultiplied 32-bit pixels, the first row at the top.
#ifndef PLATFORM_COREGRAPHICS_IMAGE_H_
#define PLATFORM_COREGRAPHICS_IMAGE_H_

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace coregraphics {

class CGImage {
 public:
  // Takes over the caller's reference to an image surface in a good state.
  explicit CGImage(cairo_surface_t* surface);
  ~CGImage();
  CGImage(const CGImage&) = delete;
  CGImage& operator=(const CGImage&) = delete;

  size_t width() const;
  size_t height() const;

  // For the sibling layers and tests, which read or paint the pixels
  // through Cairo; the surface is not to be drawn into.
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
};

using CGImageRef = std::shared_ptr<const CGImage>;

// Size in pixels; 0 for no image.
size_t CGImageGetWidth(const CGImageRef& image);
size_t CGImageGetHeight(const CGImageRef& image);

// Decodes PNG bytes; no image when they are not a PNG image.
CGImageRef CGImageCreateWithPNGData(const std::vector<uint8_t>& bytes);

// The image as PNG bytes; absent for no image or when encoding fails.
std::optional<std::vector<uint8_t>> CGImageCreatePNGData(const CGImageRef& image);

}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_IMAGE_H_
