/*
 * Keeps a Cairo context and a parallel stack of fill colour and alpha in step, and draws through
 * both. The free functions check for a null context, then work on Cairo's own state (transform and
 * clip) or on the top of that stack. Colour and alpha reach Cairo only at the moment of drawing,
 * so setting them affects later drawing alone. Saves and restores, and layer begins and ends, must
 * nest like brackets.
 */
#include "platform/coregraphics/context.h"

#include <cmath>

namespace coregraphics {

namespace {

// Cairo's largest image surface side.
constexpr size_t kMaxSide = 32767;

}  // namespace

// cairo_create takes its own reference to the surface. The state stack starts with one entry and
// Restore keeps the last one, so state() has an entry to return.
CGContext::CGContext(cairo_surface_t* surface, CGFloat height)
    : cr_(cairo_create(surface)), states_(1) {
  // Device rows run downward; user space starts with y upward.
  cairo_matrix_t flip;
  // Maps user y to height - y: in a bitmap 10 high, user y 3 lands on device y 7.
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
  cairo_set_matrix(cr_, &flip);
}

CGContext::~CGContext() { cairo_destroy(cr_); }

void CGContext::Save() {
  cairo_save(cr_);
  states_.push_back(states_.back());
}

void CGContext::Restore() {
  // An unbalanced restore is ignored: drawing goes on in the outermost state.
  if (states_.size() <= 1) return;
  states_.pop_back();
  cairo_restore(cr_);
}

void CGContext::BeginTransparencyLayer() {
  // Read before Save and the reset to 1, since EndTransparencyLayer composites with this outer
  // value.
  layerAlphas_.push_back(state().alpha);
  Save();
  state().alpha = 1;  // inside the layer; the saved state keeps the outer alpha
  // Pushed after Save, so the end must pop the group first and call Restore second.
  cairo_push_group(cr_);
}

void CGContext::EndTransparencyLayer() {
  if (layerAlphas_.empty()) return;
  cairo_pattern_t* group = cairo_pop_group(cr_);
  // Brings back the outer transform, clip and alpha before the group is painted, so the outer clip
  // applies to the composite.
  Restore();
  cairo_set_source(cr_, group);
  cairo_paint_with_alpha(cr_, layerAlphas_.back());
  // The context holds its own reference to its source, so this drops only the one from
  // cairo_pop_group.
  cairo_pattern_destroy(group);
  layerAlphas_.pop_back();
}

std::unique_ptr<CGContext> CGBitmapContextCreate(size_t width, size_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  // Cairo reports failure through an error surface, not a null pointer, and that surface is still
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto context = std::make_unique<CGContext>(surface, static_cast<CGFloat>(height));
  cairo_surface_destroy(surface);  // the context holds its own reference
  return context;
}

CGImageRef CGBitmapContextCreateImage(CGContext* context) {
  if (!context) return nullptr;
  cairo_surface_t* source = context->surface();
  cairo_surface_flush(source);
  const int width = cairo_image_surface_get_width(source);
  const int height = cairo_image_surface_get_height(source);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(copy);
  // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return nullptr;
  }
  // The image takes over this reference and drops it in its destructor.
  return std::make_shared<const CGImage>(copy);
}

void CGContextSaveGState(CGContext* context) {
  if (context) context->Save();
}

void CGContextRestoreGState(CGContext* context) {
  if (context) context->Restore();
}

void CGContextTranslateCTM(CGContext* context, CGFloat tx, CGFloat ty) {
  if (context) cairo_translate(context->cairo(), tx, ty);
}

void CGContextScaleCTM(CGContext* context, CGFloat sx, CGFloat sy) {
  if (context) cairo_scale(context->cairo(), sx, sy);
}

void CGContextSetFillColorWithColor(CGContext* context, const CGColor& color) {
  if (context) context->state().fill = color;
}

void CGContextFillRect(CGContext* context, CGRect rect) {
  if (!context) return;
  cairo_t* cr = context->cairo();
  const CGColor& c = context->state().fill;
  // The two alphas multiply: a fill of 0.5 under a context alpha of 0.5 is drawn at 0.25.
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * context->state().alpha);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_fill(cr);
}

void CGContextClipToRect(CGContext* context, CGRect rect) {
  if (!context) return;
  cairo_t* cr = context->cairo();
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  // Cairo intersects the new rectangle with the clip in force, so the clip only shrinks until a
  // restore.
  cairo_clip(cr);
}

void CGContextSetAlpha(CGContext* context, CGFloat alpha) {
  if (context) context->state().alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
}

void CGContextBeginTransparencyLayer(CGContext* context) {
  if (context) context->BeginTransparencyLayer();
}

void CGContextEndTransparencyLayer(CGContext* context) {
  if (context) context->EndTransparencyLayer();
}

void DrawSurfaceInRect(CGContext* context, CGRect rect, cairo_surface_t* surface, CGFloat width,
                       CGFloat height) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes, before the
  // divisions below.
  if (!context || !surface || !(width > 0) || !(height > 0)) return;
  if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // The surface's first row goes to the rectangle's upper edge in y-up user
  // space, its last row to the lower one.
  cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
  // A 4 by 4 surface in an 8 by 8 rectangle at the origin starts at y 8 and scales by 2 and -2:
  // row 0 lies at y 8 and the end of the last row at y 0.
  cairo_scale(cr, rect.size.width / width, -rect.size.height / height);
  cairo_set_source_surface(cr, surface, 0, 0);
  // Keeps the edges of a stretched picture from fading, as filtering there would otherwise mix in
  // transparent pixels from outside.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, width, height);
  // The paint below covers the whole clip, and the padded source has no end, so without this the
  // edge pixels would smear over the rest of the bitmap.
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, context->state().alpha);
  cairo_restore(cr);
}

void CGContextDrawImage(CGContext* context, CGRect rect, const CGImageRef& image) {
  if (!image) return;
  DrawSurfaceInRect(context, rect, image->surface(), static_cast<CGFloat>(image->width()),
                    static_cast<CGFloat>(image->height()));
}

}  // namespace coregraphics
