/*
 * Reads single pixels of an image back as plain colours and compares them by their worst channel,
 * so that tests can allow for rounding and antialiasing.
 */
#include "platform/coregraphics/testing/test_pixels.h"

#include <algorithm>
#include <cstdlib>

namespace coregraphics {
namespace testing {

Pixel PixelAt(const CGImageRef& image, size_t x, size_t y) {
  if (!image || x >= image->width() || y >= image->height()) return Pixel{};
  cairo_surface_t* surface = image->surface();
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  uint32_t value;
  // Cairo stores a pixel as one native-endian word, so copied whole it has alpha in its top byte
  // on either byte order.
  std::copy_n(row + x * 4, 4, reinterpret_cast<unsigned char*>(&value));
  // RGB24 leaves the top byte undefined, so it must not be read as alpha.
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  const int a = opaque ? 255 : static_cast<int>(value >> 24);
  if (a == 0) return Pixel{};
  auto channel = [&](int shift) {
    const int premultiplied = static_cast<int>((value >> shift) & 0xff);
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    return std::min(255, (premultiplied * 255 + a / 2) / a);
  };
  return Pixel{channel(16), channel(8), channel(0), a};
}

int Distance(const Pixel& a, const Pixel& b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                   std::abs(a.alpha - b.alpha)});
}

bool Near(const Pixel& p, const Pixel& colour, int tolerance) {
  return Distance(p, colour) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "rgba(" << p.red << ", " << p.green << ", " << p.blue << ", " << p.alpha << ")";
}

}  // namespace testing
}  // namespace coregraphics
