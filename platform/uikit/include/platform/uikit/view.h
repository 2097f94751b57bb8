// Views: rectangles in a tree, each drawn over its superview in the order of
// the subviews, last on top. A view's own content comes from its draw pass
// (`drawRect`), which the display pass runs into a bitmap of the view's own
// (its backing store) when the view is displayed for the first time, after
// `setNeedsDisplay` and after its size changed; the view then shows that
// bitmap until its next draw pass. Views live in shared pointers; a view
// owns its subviews and knows its superview without owning it.
#ifndef PLATFORM_UIKIT_VIEW_H_
#define PLATFORM_UIKIT_VIEW_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/context.h"
#include "platform/uikit/color.h"
#include "platform/uikit/geometry.h"
#include "platform/uikit/responder.h"

namespace uikit {

class UIWindow;

enum class UIViewAnimationCurve { kEaseInOut = 0, kEaseIn = 1, kEaseOut = 2, kLinear = 3 };

// An animation block as it was committed. Its changes take effect at once;
// the block is recorded so that callers can see what was asked for.
struct UIViewAnimation {
  std::u16string name;
  double duration = 0.2;
  UIViewAnimationCurve curve = UIViewAnimationCurve::kEaseInOut;
};

class UIView : public UIResponder, public std::enable_shared_from_this<UIView> {
 public:
  explicit UIView(CGRect frame = CGRectZero);
  ~UIView() override;

  // Geometry. The frame is the view's rectangle in its superview, the
  // bounds the same size in the view's own coordinates.
  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame);
  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect bounds);
  CGPoint center() const;
  void setCenter(CGPoint center);

  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }

  // The tree.
  UIView* superview() const { return superview_; }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  // The window at the root of the view's tree, or none.
  UIWindow* window() const;
  // Adds the view on top (taking it from its former superview); a view that
  // is already a subview moves to the top. Adding the view itself or one of
  // its superviews is ignored.
  void addSubview(const std::shared_ptr<UIView>& view);
  // Adds the view just below `belowSubview`, or on top when that is not a
  // subview.
  void insertSubview(const std::shared_ptr<UIView>& view, const UIView* belowSubview);
  void bringSubviewToFront(const UIView* view);
  void sendSubviewToBack(const UIView* view);
  void removeFromSuperview();
  // This view or the first of its descendants (depth first, in order) with
  // the tag.
  UIView* viewWithTag(NSInteger tag);
  bool isDescendantOfView(const UIView* view) const;

  // Appearance.
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  CGFloat alpha() const { return alpha_; }
  void setAlpha(CGFloat alpha) { alpha_ = alpha; }
  const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = color; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  // Drawing.
  void setNeedsDisplay() { needsDisplay_ = true; }
  // The view's own drawing, into the current context in bounds coordinates
  // (y downward). A plain view draws nothing.
  virtual void drawRect(CGRect rect);
  // The display pass over this view and its descendants: every one that is
  // shown and needs display runs its draw pass, superviews first, views
  // added by a draw pass included.
  void displayIfNeeded();
  // Draws the view and its descendants, as they show now, into the current
  // context, the view's bounds stretched over `rect`; with
  // `afterScreenUpdates` the display pass runs first. False when there is no
  // current context.
  bool drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates);
  // Positions the view's own parts after its size changed.
  virtual void layoutSubviews() {}

  // Conversion of points and rectangles into or out of another view's
  // coordinates; none stands for the view's window (for a view in no
  // window, its root view).
  CGPoint convertPointToView(CGPoint point, const UIView* view) const;
  CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
  CGRect convertRectToView(CGRect rect, const UIView* view) const;
  // A point of the view on the screen: windows lie on the screen at their
  // frames.
  CGPoint convertPointToScreen(CGPoint point) const;

  // Hit testing: the deepest shown, touchable view under the point (in this
  // view's coordinates), the last subview first; none outside the bounds.
  virtual UIView* hitTest(CGPoint point, UIEvent* event);
  virtual bool pointInside(CGPoint point, UIEvent* event);

  // The label assistive technologies read; none unless set.
  virtual std::optional<std::u16string> accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::optional<std::u16string> label) {
    accessibilityLabel_ = std::move(label);
  }

  UIResponder* nextResponder() const override { return superview_; }

  // Animation blocks: the changes inside take effect at once.
  static void beginAnimations(const std::u16string& name);
  static void setAnimationDuration(double duration);
  static void setAnimationCurve(UIViewAnimationCurve curve);
  static void commitAnimations();
  static std::optional<UIViewAnimation> lastCommittedAnimation();

 protected:
  // What alone decides the view's draw pass besides its bounds and the
  // screen's scale, for views whose drawing depends on nothing else; none
  // (the default) for others. Draw passes with equal keys give equal
  // pixels, so the pixels of one are kept for the next: views remade on
  // every pass draw only once. `owner` is kept with the pixels when the
  // text names an object by its address.
  struct DrawingKey {
    std::string text;
    std::shared_ptr<const void> owner;
  };
  virtual std::optional<DrawingKey> drawingKey() const { return std::nullopt; }

 private:
  void Display();
  void Render(coregraphics::CGContext* context) const;
  void RenderContent(coregraphics::CGContext* context) const;
  void SizeChanged();
  CGPoint FromScreen(CGPoint point) const;
  const UIView* Root() const;

  CGRect frame_;
  CGRect bounds_;
  NSInteger tag_ = 0;
  UIView* superview_ = nullptr;
  std::vector<std::shared_ptr<UIView>> subviews_;
  bool clipsToBounds_ = false;
  CGFloat alpha_ = 1;
  std::optional<UIColor> backgroundColor_;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool needsDisplay_ = true;
  std::unique_ptr<coregraphics::CGContext> backingStore_;
  CGSize backingSize_;  // in pixels
  std::optional<std::u16string> accessibilityLabel_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_VIEW_H_
