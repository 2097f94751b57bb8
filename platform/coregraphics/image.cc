/*
 * Wraps a Cairo image surface as a shared, read-only image and converts it to and from PNG bytes
 * in memory. Cairo does the coding and calls back for its input and output, with a cursor or a
 * byte vector passed through its untyped closure pointer.
 */
#include "platform/coregraphics/image.h"

#include <cstring>

namespace coregraphics {

// Takes over the caller's reference without adding one; the destructor releases it.
CGImage::CGImage(cairo_surface_t* surface) : surface_(surface) {}

CGImage::~CGImage() { cairo_surface_destroy(surface_); }

size_t CGImage::width() const {
  return static_cast<size_t>(cairo_image_surface_get_width(surface_));
}

size_t CGImage::height() const {
  return static_cast<size_t>(cairo_image_surface_get_height(surface_));
}

size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }

size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }

namespace {

struct ReadCursor {
  const std::vector<uint8_t>* bytes;
  size_t offset;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // The offset never passes the size, so the subtraction cannot wrap. A request for more than is
  // left fails whole: with 3 bytes left, asking for 8 copies nothing.
  if (cursor->bytes->size() - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes->data() + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  // Cairo delivers the file in pieces, in order, so each is appended.
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CGImageRef CGImageCreateWithPNGData(const std::vector<uint8_t>& bytes) {
  ReadCursor cursor{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadBytes, &cursor);
  // Truncated or malformed data gives an error surface, which still has to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_shared<const CGImage>(surface);
}

std::optional<std::vector<uint8_t>> CGImageCreatePNGData(const CGImageRef& image) {
  if (!image) return std::nullopt;
  std::vector<uint8_t> bytes;
  // Bytes gathered before a failure are dropped, so a caller never receives a partial file.
  if (cairo_surface_write_to_png_stream(image->surface(), WriteBytes, &bytes) !=
      CAIRO_STATUS_SUCCESS) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace coregraphics
