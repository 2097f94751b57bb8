/*
 * Makes off-screen bitmaps with a drawing context each, copies and compares them byte by byte, and
 * paints them into other contexts. A layer keeps the size it was asked for, which may be
 * fractional, beside a bitmap rounded up to whole pixels, and its context's matrix ties the two
 * together. Code that reads a layer's surface flushes it first, so that pending Cairo drawing has
 * reached the pixels.
 */
#include "platform/coregraphics/layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace coregraphics {

CGLayer::CGLayer(CGSize size, std::unique_ptr<CGContext> context)
    : size_(size), context_(std::move(context)) {}

CGLayerRef CGLayerCreateWithContext(CGContext* context, CGSize size) {
  // Written as !(x > 0) so that NaN is turned away too; x <= 0 would let it through.
  if (!context || !(size.width > 0) || !(size.height > 0)) return nullptr;
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
  // The cap comes before the cast, as converting a double beyond the range of size_t is undefined.
  // A width of 10.2 gives 11 pixels.
  std::unique_ptr<CGContext> own =
      CGBitmapContextCreate(static_cast<size_t>(std::ceil(std::min(size.width, 1e6))),
                            static_cast<size_t>(std::ceil(std::min(size.height, 1e6))));
  if (!own) return nullptr;
  // User space starts y-up with the layer's lower edge at 0, also when the
  // bitmap is a fraction of a pixel taller than the layer.
  cairo_matrix_t flip;
  // Maps y to height - y: at a height of 10.5, y 0 falls at 10.5 in a bitmap of 11 rows and y 10.5
  // at its top edge.
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, size.height);
  cairo_set_matrix(own->cairo(), &flip);
  return std::make_shared<CGLayer>(size, std::move(own));
}

namespace {

// The layer's bitmap, with what was drawn into it flushed.
cairo_surface_t* Bitmap(const CGLayerRef& layer) {
  cairo_surface_t* surface = layer->context()->surface();
  cairo_surface_flush(surface);
  return surface;
}

size_t Bytes(cairo_surface_t* surface) {
  return static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
         static_cast<size_t>(cairo_image_surface_get_height(surface));
}

}  // namespace

CGLayerRef CGLayerCreateCopy(CGContext* context, const CGLayerRef& layer) {
  if (!layer) return nullptr;
  CGLayerRef copy = CGLayerCreateWithContext(context, layer->size());
  if (!copy) return nullptr;
  // Layers of one size have bitmaps of one size.
  cairo_surface_t* from = Bitmap(layer);
  cairo_surface_t* to = Bitmap(copy);
  std::memcpy(cairo_image_surface_get_data(to), cairo_image_surface_get_data(from), Bytes(to));
  // Cairo must be told of pixels changed directly, or it may go on using what it has cached of
  // them.
  cairo_surface_mark_dirty(to);
  return copy;
}

bool CGLayerEqualPixels(const CGLayerRef& a, const CGLayerRef& b) {
  // True when both are missing, false when just one is.
  if (!a || !b) return a == b;
  if (a == b) return true;
  if (a->size().width != b->size().width || a->size().height != b->size().height) return false;
  cairo_surface_t* x = Bitmap(a);
  cairo_surface_t* y = Bitmap(b);
  return std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y), Bytes(x)) ==
         0;
}

CGContext* CGLayerGetContext(const CGLayerRef& layer) { return layer ? layer->context() : nullptr; }

CGSize CGLayerGetSize(const CGLayerRef& layer) { return layer ? layer->size() : CGSize{}; }

void CGContextDrawLayerInRect(CGContext* context, CGRect rect, const CGLayerRef& layer) {
  if (!layer) return;
  cairo_surface_flush(layer->context()->surface());
  DrawSurfaceInRect(context, rect, layer->context()->surface(), layer->size().width,
                    layer->size().height);
}

void CGContextDrawLayerAtPoint(CGContext* context, CGPoint point, const CGLayerRef& layer) {
  if (!layer) return;
  CGContextDrawLayerInRect(context, CGRect{point, layer->size()}, layer);
}

}  // namespace coregraphics
