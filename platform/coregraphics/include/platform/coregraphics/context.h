// Drawing contexts over Cairo. A context draws into a bitmap; its user space
// starts as the bitmap's device space with y growing upward from the bottom
// edge, one unit a pixel, and the current transformation (CTM) changes it.
// Every operation accepts a null context and then does nothing, as drawing
// outside any context does.
#ifndef PLATFORM_COREGRAPHICS_CONTEXT_H_
#define PLATFORM_COREGRAPHICS_CONTEXT_H_

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/coregraphics/geometry.h"
#include "platform/coregraphics/image.h"

namespace coregraphics {

// A colour: red, green, blue and alpha from 0 to 1, not premultiplied.
struct CGColor {
  CGFloat red = 0;
  CGFloat green = 0;
  CGFloat blue = 0;
  CGFloat alpha = 0;
};

constexpr bool operator==(const CGColor& a, const CGColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class CGContext {
 public:
  // Draws into `surface`, an image surface `height` units high, keeping a
  // reference to it.
  CGContext(cairo_surface_t* surface, CGFloat height);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  // For the sibling layers that draw through Cairo themselves (text); they
  // leave the Cairo state as they found it.
  cairo_t* cairo() const { return cr_; }
  cairo_surface_t* surface() const { return cairo_get_target(cr_); }

  // The part of the graphics state that Cairo does not keep.
  struct State {
    CGColor fill{0, 0, 0, 1};
    CGFloat alpha = 1;
  };
  State& state() { return states_.back(); }
  void Save();
  void Restore();
  void BeginTransparencyLayer();
  void EndTransparencyLayer();

 private:
  cairo_t* cr_;
  std::vector<State> states_;
  std::vector<CGFloat> layerAlphas_;  // of the open transparency layers
};

// A transparent bitmap of `width` by `height` pixels; none when either is 0
// or larger than the drawing library allows.
std::unique_ptr<CGContext> CGBitmapContextCreate(size_t width, size_t height);

// A copy of the context's pixels as they are now; none for no context.
CGImageRef CGBitmapContextCreateImage(CGContext* context);

void CGContextSaveGState(CGContext* context);
void CGContextRestoreGState(CGContext* context);
void CGContextTranslateCTM(CGContext* context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContext* context, CGFloat sx, CGFloat sy);

void CGContextSetFillColorWithColor(CGContext* context, const CGColor& color);
void CGContextFillRect(CGContext* context, CGRect rect);
void CGContextClipToRect(CGContext* context, CGRect rect);

// The alpha every later drawing is multiplied by (part of the saved state).
void CGContextSetAlpha(CGContext* context, CGFloat alpha);

// Drawing between the two calls is gathered and composited as one picture,
// with the alpha in effect when the layer began.
void CGContextBeginTransparencyLayer(CGContext* context);
void CGContextEndTransparencyLayer(CGContext* context);

// Draws the image stretched over `rect`, its first row at the rectangle's
// upper edge in user space (y up), as a picture is drawn in a y-up space.
void CGContextDrawImage(CGContext* context, CGRect rect, const CGImageRef& image);

// The same for any surface `width` by `height` units; the layers draw
// through it.
void DrawSurfaceInRect(CGContext* context, CGRect rect, cairo_surface_t* surface, CGFloat width,
                       CGFloat height);

}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_CONTEXT_H_
