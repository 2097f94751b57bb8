/*
 * Shows a window's views, other than one page view, as a picture on a Qt widget, and turns the
 * left mouse button into a finger on that window. A refresh lays out what is pending, measures the
 * area the other views cover, draws the window shifted to that area and places the widget over it.
 * Mouse handlers pass the finger on first and refresh afterwards, so the picture follows what the
 * touch changed. The area kept by the last shown refresh also converts mouse positions back to
 * window coordinates.
 */
#include "sandbox/keyboard-host/keyboard_widget.h"

#include <cairo.h>

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace keyboard_host {

namespace {

using uikit::CGRect;

// An empty rectangle yields the other one unchanged; otherwise its origin would stretch the result
// towards a place where nothing is drawn.
CGRect Union(const CGRect& a, const CGRect& b) {
  if (a.size.width <= 0 || a.size.height <= 0) return b;
  if (b.size.width <= 0 || b.size.height <= 0) return a;
  const double left = std::min(a.origin.x, b.origin.x);
  const double top = std::min(a.origin.y, b.origin.y);
  const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return uikit::CGRectMake(left, top, right - left, bottom - top);
}

// Everything the view and its shown descendants cover, in the window's
// coordinates: views draw beyond their bounds unless they clip.
CGRect Covered(const uikit::UIView& view) {
  // The empty result drops out in Union, and the subviews of a hidden view are never visited.
  if (view.isHidden()) return CGRect{};
  const uikit::CGPoint origin = view.convertPointToView(uikit::CGPointMake(0, 0), nullptr);
  CGRect covered =
      uikit::CGRectMake(origin.x, origin.y, view.bounds().size.width, view.bounds().size.height);
  if (!view.clipsToBounds()) {
    for (const auto& subview : view.subviews()) covered = Union(covered, Covered(*subview));
  }
  return covered;
}

// A copy of the picture's pixels (premultiplied ARGB, as both keep them).
QImage ToQImage(const coregraphics::CGImageRef& image) {
  if (!image) return QImage();
  cairo_surface_t* surface = image->surface();
  // Cairo may still hold pending drawing, which must reach the pixel memory before it is read
  // directly.
  cairo_surface_flush(surface);
  const QImage view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface),
                    cairo_image_surface_get_stride(surface), QImage::Format_ARGB32_Premultiplied);
  // The QImage above only borrows the surface's memory, so a deep copy is needed for pixels that
  // outlive the surface.
  return view.copy();
}

}  // namespace

KeyboardWidget::KeyboardWidget(std::shared_ptr<uikit::UIWindow> window, const uikit::UIView* page,
                               QWidget* parent)
    : QWidget(parent), window_(window), page_(page), finger_(std::move(window)) {
  hide();
}

void KeyboardWidget::refresh() {
  window_->displayIfNeeded();
  CGRect region;
  for (const auto& view : window_->subviews()) {
    if (view.get() != page_) region = Union(region, Covered(*view));
  }
  // Rounds outwards to whole units, as widget geometry takes integers: x 10.4 with width 20.2 ends
  // at 30.6, giving left 10 and width 21.
  const double left = std::floor(region.origin.x), top = std::floor(region.origin.y);
  region = uikit::CGRectMake(left, top, std::ceil(region.origin.x + region.size.width) - left,
                             std::ceil(region.origin.y + region.size.height) - top);
  if (region.size.width <= 0 || region.size.height <= 0) {
    hide();
    return;
  }
  region_ = region;

  const double scale = uikit::UIScreen::mainScreen().scale();
  uikit::UIGraphicsBeginImageContextWithOptions(region.size, false, scale);
  const CGRect window = window_->bounds();
  // The negative offset brings the region's corner to the picture's origin: with a region at y
  // 400, window row 400 lands on row 0.
  window_->drawViewHierarchyInRect(
      uikit::CGRectMake(-region.origin.x, -region.origin.y, window.size.width, window.size.height),
      false);
  const std::shared_ptr<uikit::UIImage> image = uikit::UIGraphicsGetImageFromCurrentImageContext();
  uikit::UIGraphicsEndImageContext();
  picture_ = ToQImage(image ? image->CGImage() : nullptr);
  // At scale 2 a region 100 wide has 200 pixels; the ratio makes paintEvent draw them 100 wide
  // again.
  picture_.setDevicePixelRatio(scale);

  setGeometry(static_cast<int>(region.origin.x), static_cast<int>(region.origin.y),
              static_cast<int>(region.size.width), static_cast<int>(region.size.height));
  show();
  raise();
  update();
}

uikit::CGPoint KeyboardWidget::WindowPoint(const QPointF& point) const {
  return uikit::CGPointMake(region_.origin.x + point.x(), region_.origin.y + point.y());
}

void KeyboardWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), picture_);
}

void KeyboardWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A keyboard that went away under the finger took its release with it.
  if (fingerDown_) finger_.up();
  finger_.down(WindowPoint(event->position()));
  fingerDown_ = true;
  refresh();
}

void KeyboardWidget::mouseMoveEvent(QMouseEvent* event) {
  // Ignores moves that no left press began.
  if (!fingerDown_) return;
  finger_.move(WindowPoint(event->position()));
  refresh();
}

void KeyboardWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !fingerDown_) return;
  finger_.up();
  fingerDown_ = false;
  refresh();
}

}  // namespace keyboard_host
