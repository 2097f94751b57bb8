// Off-screen layers: a bitmap of its own, one pixel per unit of its size,
// with a drawing context, that is drawn into other contexts whole.
#ifndef PLATFORM_COREGRAPHICS_LAYER_H_
#define PLATFORM_COREGRAPHICS_LAYER_H_

#include <cairo.h>

#include <memory>

#include "platform/coregraphics/context.h"
#include "platform/coregraphics/geometry.h"

namespace coregraphics {

class CGLayer {
 public:
  // Use CGLayerCreateWithContext.
  CGLayer(CGSize size, std::unique_ptr<CGContext> context);

  CGSize size() const { return size_; }
  CGContext* context() const { return context_.get(); }

 private:
  CGSize size_;
  std::unique_ptr<CGContext> context_;
};

// A reference to a layer; the layer is released with its last reference.
using CGLayerRef = std::shared_ptr<CGLayer>;

// A transparent layer of `size` units made relative to `context`; none when
// there is no context or the size is not positive or too large. A fractional
// size keeps its value; the bitmap is rounded up to whole pixels.
CGLayerRef CGLayerCreateWithContext(CGContext* context, CGSize size);

// A new layer relative to `context` of the layer's size holding its pixels,
// with a fresh drawing state; none when there is no context or layer.
CGLayerRef CGLayerCreateCopy(CGContext* context, const CGLayerRef& layer);

// Whether two layers have the same size and the same pixels.
bool CGLayerEqualPixels(const CGLayerRef& a, const CGLayerRef& b);

// The layer's own context; none for no layer.
CGContext* CGLayerGetContext(const CGLayerRef& layer);

// The size the layer was made with; zero for no layer.
CGSize CGLayerGetSize(const CGLayerRef& layer);

// Draws the layer's content stretched over `rect`.
void CGContextDrawLayerInRect(CGContext* context, CGRect rect, const CGLayerRef& layer);

// Draws the layer at its own size with its lower left corner at `point`.
void CGContextDrawLayerAtPoint(CGContext* context, CGPoint point, const CGLayerRef& layer);

}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_LAYER_H_
