/*
 * Keeps a tree of views, draws it through cairo and maps points across it. Drawing takes two
 * passes: displayIfNeeded fills the backing bitmap of views marked dirty, then Render composites
 * backgrounds, bitmaps and subviews from back to front. A superview owns its subviews through
 * shared pointers while the link upward is a raw pointer, so a change to the list has to go with a
 * change to superview_. Coordinate conversions go by way of the screen. The cache of drawn pixels
 * and the stack of animation blocks are shared by all views in the process.
 */
#include "platform/uikit/view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/coregraphics/image.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace uikit {

namespace cg = coregraphics;

namespace {

// Draws a surface of `width` by `height` pixels upright over `rect` in a
// y-down user space.
void DrawUpright(cg::CGContext* context, CGRect rect, cairo_surface_t* surface, CGFloat width,
                 CGFloat height) {
  cg::CGContextSaveGState(context);
  // Mirrors y about the middle of the rect, so the rect lands on itself with its content flipped.
  // With y 10 and height 20 the shift is 40: 10 maps to 30 and 30 to 10. Without the shift the
  // content would land at negative y.
  cg::CGContextTranslateCTM(context, 0, rect.origin.y * 2 + rect.size.height);
  cg::CGContextScaleCTM(context, 1, -1);
  cg::DrawSurfaceInRect(context, rect, surface, width, height);
  cg::CGContextRestoreGState(context);
}

// The pixels of draw passes by what decided them, up to a bound on their
// bytes (the labels and pictures of a few keyboards); beyond it the set is
// started afresh.
class DrawnPixels {
 public:
  // The pointer leads into the map and ends with its entry, so use it before the next Add, which
  // may clear everything.
  const cg::CGImageRef* Find(const std::string& key) const {
    const auto found = drawn_.find(key);
    return found == drawn_.end() ? nullptr : &found->second.pixels;
  }
  void Add(std::string key, std::shared_ptr<const void> owner, cg::CGImageRef pixels) {
    if (!pixels) return;
    // Four bytes a pixel: 640 by 432 pixels count as 1,105,920 bytes of the 16,777,216 allowed.
    const size_t size = cg::CGImageGetWidth(pixels) * cg::CGImageGetHeight(pixels) * 4;
    // An image over the whole bound is left out here, before it could empty the set for nothing.
    if (size > kMaxBytes) return;
    if (bytes_ + size > kMaxBytes) {
      drawn_.clear();
      bytes_ = 0;
    }
    bytes_ += size;
    drawn_.insert_or_assign(std::move(key), Drawn{std::move(owner), std::move(pixels)});
  }

 private:
  static constexpr size_t kMaxBytes = 16 << 20;
  struct Drawn {
    // Held as long as the entry, so the owned object stays alive while its key can still be found.
    std::shared_ptr<const void> owner;
    cg::CGImageRef pixels;
  };
  std::map<std::string, Drawn> drawn_;
  size_t bytes_ = 0;
};

DrawnPixels& Drawn() {
  static DrawnPixels drawn;
  return drawn;
}

template <class T>
void Append(std::string* key, const T& value) {
  // Takes the raw bytes, so keys match only on bit-identical values: 0.0 and -0.0 make different
  // keys. A type with padding would bring indeterminate bytes into the key.
  key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies the pixels into the context's bitmap of the same size.
void CopyPixels(const cg::CGImageRef& pixels, cg::CGContext* context) {
  cairo_surface_t* from = pixels->surface();
  cairo_surface_t* to = context->surface();
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or it
  // may go on using stale content.
  cairo_surface_flush(to);
  // The byte count comes from the destination alone, so both surfaces must agree in stride and
  // height. Display sees to that by putting bounds and scale into the key.
  std::memcpy(cairo_image_surface_get_data(to), cairo_image_surface_get_data(from),
              static_cast<size_t>(cairo_image_surface_get_stride(to)) *
                  static_cast<size_t>(cairo_image_surface_get_height(to)));
  cairo_surface_mark_dirty(to);
}

struct Animations {
  // A stack: the innermost open block is at the back, and it takes the settings and is committed
  // first.
  std::vector<UIViewAnimation> open;
  std::optional<UIViewAnimation> last;
};

Animations& AnimationState() {
  static Animations animations;
  return animations;
}

}  // namespace

UIView::UIView(CGRect frame) : frame_(frame), bounds_{CGPoint{}, frame.size} {}

UIView::~UIView() {
  // Subviews held elsewhere outlive this view, and their raw pointer upward must not.
  for (const auto& subview : subviews_) subview->superview_ = nullptr;
}

void UIView::setFrame(CGRect frame) {
  const bool resized = frame.size != frame_.size;
  frame_ = frame;
  // The bounds origin stays as it is, so a view showing shifted content keeps its shift when
  // resized.
  bounds_.size = frame.size;
  if (resized) SizeChanged();
}

void UIView::setBounds(CGRect bounds) {
  // Read before frame_ changes, because the new frame is built around the old centre. Centre (0,
  // 0) with a new size of 10 by 10 gives a frame at (-5, -5), whatever the bounds origin.
  const CGPoint middle = center();
  const bool resized = bounds.size != bounds_.size;
  bounds_ = bounds;
  frame_ =
      CGRect{{middle.x - bounds.size.width / 2, middle.y - bounds.size.height / 2}, bounds.size};
  if (resized) SizeChanged();
}

CGPoint UIView::center() const {
  return CGPoint{cg::CGRectGetMidX(frame_), cg::CGRectGetMidY(frame_)};
}

void UIView::setCenter(CGPoint center) {
  // Only the position moves, so neither layout nor redrawing is needed.
  frame_.origin = CGPoint{center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

void UIView::SizeChanged() {
  // Layout runs at once, inside the setter that changed the size, while drawing waits for the next
  // displayIfNeeded.
  needsDisplay_ = true;
  layoutSubviews();
}

const UIView* UIView::Root() const {
  const UIView* view = this;
  while (view->superview_) view = view->superview_;
  return view;
}

// The root of the tree if that is a window, otherwise null; a window gives itself.
UIWindow* UIView::window() const { return dynamic_cast<UIWindow*>(const_cast<UIView*>(Root())); }

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  // A view counts as its own descendant, so this refuses adding a view to itself as well as to one
  // of its descendants. Either would make a loop that the walks up superview_ could not leave.
  if (!view || isDescendantOfView(view.get())) return;
  const std::shared_ptr<UIView> keep = view;
  // Taking the view out first means adding it again moves it to the top instead of listing it
  // twice.
  view->removeFromSuperview();
  subviews_.push_back(view);
  view->superview_ = this;
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, const UIView* belowSubview) {
  if (!view || isDescendantOfView(view.get())) return;
  const std::shared_ptr<UIView> keep = view;
  view->removeFromSuperview();
  // Searched after the removal, which may shift this very list and invalidate iterators. A null or
  // unknown belowSubview finds the end, so the view goes on top.
  const auto below = std::find_if(subviews_.begin(), subviews_.end(),
                                  [&](const auto& s) { return s.get() == belowSubview; });
  subviews_.insert(below, view);
  view->superview_ = this;
}

void UIView::bringSubviewToFront(const UIView* view) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&](const auto& s) { return s.get() == view; });
  // Rotating moves one element and keeps the order of the rest: bringing 3 forward turns 3, 1, 2
  // into 1, 2, 3.
  if (it != subviews_.end()) std::rotate(it, it + 1, subviews_.end());
}

void UIView::sendSubviewToBack(const UIView* view) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&](const auto& s) { return s.get() == view; });
  // The same towards the front of the list, which is drawn first: sending 2 back turns 1, 2, 3
  // into 2, 1, 3.
  if (it != subviews_.end()) std::rotate(subviews_.begin(), it, it + 1);
}

void UIView::removeFromSuperview() {
  if (!superview_) return;
  // The superview may hold the last reference.
  const std::shared_ptr<UIView> keep = weak_from_this().lock();
  auto& siblings = superview_->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [&](const auto& s) { return s.get() == this; }),
                 siblings.end());
  superview_ = nullptr;
}

UIView* UIView::viewWithTag(NSInteger tag) {
  // The view itself comes before its subviews, and each subtree is finished before the next
  // sibling, so the first match in that order wins.
  if (tag_ == tag) return this;
  for (const auto& subview : subviews_) {
    if (UIView* found = subview->viewWithTag(tag)) return found;
  }
  return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
  for (const UIView* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

void UIView::drawRect(CGRect /*rect*/) {}

void UIView::Display() {
  // Cleared before drawing, so that a size change made inside drawRect marks the view again for
  // the next pass.
  needsDisplay_ = false;
  backingStore_.reset();
  // Written as a negated comparison so that NaN sizes are turned away too. The view is then left
  // without a backing store.
  if (!(bounds_.size.width > 0) || !(bounds_.size.height > 0)) return;
  const CGFloat scale = UIScreen::mainScreen().scale();
  // Rounded up so a part pixel still has room: 10.3 points at scale 2 make 20.6, hence 21 pixels.
  const CGFloat width = std::ceil(bounds_.size.width * scale);
  const CGFloat height = std::ceil(bounds_.size.height * scale);
  // The cap comes before the cast because converting a double too large for size_t is undefined.
  std::unique_ptr<cg::CGContext> context = cg::CGBitmapContextCreate(
      static_cast<size_t>(std::min(width, 1e6)), static_cast<size_t>(std::min(height, 1e6)));
  if (!context) return;
  // Points of the bounds with y downward.
  cg::CGContextTranslateCTM(context.get(), 0, height);
  cg::CGContextScaleCTM(context.get(), scale, -scale);
  cg::CGContextTranslateCTM(context.get(), -bounds_.origin.x, -bounds_.origin.y);
  backingSize_ = CGSize{width, height};
  // A view without a key is drawn afresh each time. One with a key must name everything its
  // drawRect depends on, because a match skips drawRect altogether.
  std::optional<DrawingKey> key = drawingKey();
  if (key) {
    Append(&key->text, bounds_);
    Append(&key->text, scale);
    if (const cg::CGImageRef* pixels = Drawn().Find(key->text)) {
      CopyPixels(*pixels, context.get());
      backingStore_ = std::move(context);
      return;
    }
  }
  // Makes this the current context, which drawing code finds through UIGraphicsGetCurrentContext.
  // The pop must pair with it to bring back any outer context.
  UIGraphicsPushContext(context.get());
  drawRect(bounds_);
  UIGraphicsPopContext();
  if (key) {
    Drawn().Add(std::move(key->text), std::move(key->owner),
                cg::CGBitmapContextCreateImage(context.get()));
  }
  backingStore_ = std::move(context);
}

void UIView::displayIfNeeded() {
  // A hidden view keeps its dirty mark and is drawn in the first pass after it is shown.
  if (hidden_) return;
  // Keeps the view, and the subviews it had, alive through draw passes that
  // rebuild the tree.
  const std::shared_ptr<UIView> keep = weak_from_this().lock();
  if (needsDisplay_) Display();
  // A copy, because drawing a subview may change subviews_ during the loop. It is taken after
  // Display so that views added by drawRect are included.
  const std::vector<std::shared_ptr<UIView>> subviews = subviews_;
  for (const auto& subview : subviews) {
    // Leaves out subviews that an earlier step of this loop removed or moved elsewhere.
    if (subview->superview_ == this) subview->displayIfNeeded();
  }
}

void UIView::Render(cg::CGContext* context) const {
  if (hidden_ || !(alpha_ > 0)) return;
  cg::CGContextSaveGState(context);
  // Takes the view's bounds coordinates to its superview's: with frame origin 200 and bounds
  // origin 10, a point at y 10 is drawn at 200.
  cg::CGContextTranslateCTM(context, frame_.origin.x - bounds_.origin.x,
                            frame_.origin.y - bounds_.origin.y);
  RenderContent(context);
  cg::CGContextRestoreGState(context);
}

void UIView::RenderContent(cg::CGContext* context) const {
  const bool faded = alpha_ < 1;
  if (faded) {
    // The layer fades the finished picture as a whole. Fading each part by itself would let the
    // background show through overlapping subviews.
    cg::CGContextSetAlpha(context, alpha_);
    cg::CGContextBeginTransparencyLayer(context);
  }
  // Covers the background, the view's own drawing and all subviews. Both callers save the state
  // beforehand and restore it, which ends the clip.
  if (clipsToBounds_) cg::CGContextClipToRect(context, bounds_);
  if (backgroundColor_) {
    cg::CGContextSetFillColorWithColor(context, backgroundColor_->CGColor());
    cg::CGContextFillRect(context, bounds_);
  }
  if (backingStore_) {
    DrawUpright(context, bounds_, backingStore_->surface(), backingSize_.width,
                backingSize_.height);
  }
  for (const auto& subview : subviews_) subview->Render(context);
  if (faded) cg::CGContextEndTransparencyLayer(context);
}

bool UIView::drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates) {
  cg::CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return false;
  if (afterScreenUpdates) displayIfNeeded();
  // An empty view would divide by zero below. Drawing nothing still counts as success; false means
  // there was no current context.
  if (hidden_ || !(bounds_.size.width > 0) || !(bounds_.size.height > 0)) return true;
  cg::CGContextSaveGState(context);
  cg::CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
  // Stretches the bounds to fill the rect: a view 100 wide in a rect 50 wide is drawn at half
  // scale. The view's own frame plays no part here.
  cg::CGContextScaleCTM(context, rect.size.width / bounds_.size.width,
                        rect.size.height / bounds_.size.height);
  cg::CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
  RenderContent(context);
  cg::CGContextRestoreGState(context);
  return true;
}

CGPoint UIView::convertPointToScreen(CGPoint point) const {
  for (const UIView* v = this; v; v = v->superview_) {
    point.x += v->frame_.origin.x - v->bounds_.origin.x;
    point.y += v->frame_.origin.y - v->bounds_.origin.y;
  }
  return point;
}

CGPoint UIView::FromScreen(CGPoint point) const {
  // Conversion is a plain shift at every level, so taking away where the view's (0, 0) lands
  // undoes it.
  const CGPoint origin = convertPointToScreen(CGPoint{});
  return CGPoint{point.x - origin.x, point.y - origin.y};
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
  // Null stands for the root of this view's tree, the window when it is in one.
  const UIView* target = view ? view : Root();
  return target->FromScreen(convertPointToScreen(point));
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
  const UIView* source = view ? view : Root();
  return FromScreen(source->convertPointToScreen(point));
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
  return CGRect{convertPointToView(rect.origin, view), rect.size};
}

UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
  // Turns away the whole subtree, so subviews of a hidden, disabled or nearly transparent view get
  // no touches either.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  // Last to first, since later subviews are drawn on top. The bounds test above has already
  // passed, so a subview's part outside its superview cannot be hit.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const UIView& subview = **it;
    const CGPoint inner{point.x - subview.frame_.origin.x + subview.bounds_.origin.x,
                        point.y - subview.frame_.origin.y + subview.bounds_.origin.y};
    if (UIView* hit = (*it)->hitTest(inner, event)) return hit;
  }
  return this;
}

bool UIView::pointInside(CGPoint point, UIEvent* /*event*/) {
  return cg::CGRectContainsPoint(bounds_, point);
}

void UIView::beginAnimations(const std::u16string& name) {
  AnimationState().open.push_back(UIViewAnimation{name});
}

void UIView::setAnimationDuration(double duration) {
  if (!AnimationState().open.empty()) AnimationState().open.back().duration = duration;
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
  if (!AnimationState().open.empty()) AnimationState().open.back().curve = curve;
}

void UIView::commitAnimations() {
  Animations& state = AnimationState();
  if (state.open.empty()) return;
  // With nested blocks the inner one is recorded first and the outer one then replaces it.
  state.last = state.open.back();
  state.open.pop_back();
}

std::optional<UIViewAnimation> UIView::lastCommittedAnimation() { return AnimationState().last; }

}  // namespace uikit
