// Reading pixels of images in tests.
#ifndef PLATFORM_COREGRAPHICS_TESTING_TEST_PIXELS_H_
#define PLATFORM_COREGRAPHICS_TESTING_TEST_PIXELS_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "platform/coregraphics/image.h"

namespace coregraphics {
namespace testing {

// A pixel's colour, 0 to 255 each, not premultiplied.
struct Pixel {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;
};

// The pixel in column x, row y (row 0 at the top); transparent outside.
Pixel PixelAt(const CGImageRef& image, size_t x, size_t y);

// The largest difference of the four channels.
int Distance(const Pixel& a, const Pixel& b);

// Whether the pixel is within `tolerance` of the colour on every channel.
bool Near(const Pixel& p, const Pixel& colour, int tolerance = 8);

std::ostream& operator<<(std::ostream& os, const Pixel& p);

}  // namespace testing
}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_TESTING_TEST_PIXELS_H_
