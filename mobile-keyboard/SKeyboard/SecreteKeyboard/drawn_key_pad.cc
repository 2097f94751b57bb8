/*
 * Turns touches on keys that are drawn, not built as views, into a preview and one key code.
 * Beginning and moving both go through FollowTouch, which records the key last touched in
 * touchState(); lifting the finger removes the preview and hands that key to layerKeyPressed,
 * unless the touch was marked to be ignored. For accessibility the drawn keys and the real buttons
 * are offered together as one list of elements.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/drawn_key_pad.h"

#include <utility>

#include "SKeyboard/SecreteKeyboard/sk_pressed_view.h"
#include "platform/foundation/range.h"
#include "platform/uikit/button.h"

namespace tastra {

namespace cg = coregraphics;

DrawnKeyPad::DrawnKeyPad(CGRect frame) : IKeyboardView(frame) {}

std::optional<std::pair<int64_t, CGRect>> DrawnKeyPad::KeyUnder(const uikit::UITouchSet& touches) {
  const uikit::UITouch* touch = uikit::anyObject(touches);
  if (!touch) return std::nullopt;
  // A miss leaves the rectangle as it was, so it has to start as zero for the test below.
  CGRect rect = uikit::CGRectZero;
  const int64_t tag = retriveTagByPoint(touch->locationInView(this), &rect);
  if (tag == 0 || rect == uikit::CGRectZero) return std::nullopt;
  return std::pair(tag, rect);
}

void DrawnKeyPad::FollowTouch(const uikit::UITouchSet& touches) {
  TouchState& state = touchState();
  const auto key = KeyUnder(touches);
  if (!key) {
    // Once set, the mark stays for the rest of the touch: moving back onto a key shows its preview
    // again but does not clear it.
    state.shouldIgnoreTouch = true;
    return;
  }
  keyDown(key->first, key->second);
  // Overwritten at each move over a key, so despite its name this ends up as the key last touched.
  state.beganTouchTag = key->first;
}

void DrawnKeyPad::touchesBegan(const uikit::UITouchSet& touches, uikit::UIEvent* /*event*/) {
  // The ignore mark is left alone here; it is cleared when a touch ends or is cancelled.
  touchState().beganTouchTag = 0;
  FollowTouch(touches);
}

void DrawnKeyPad::touchesMoved(const uikit::UITouchSet& touches, uikit::UIEvent* /*event*/) {
  FollowTouch(touches);
}

void DrawnKeyPad::touchesEnded(const uikit::UITouchSet& /*touches*/, uikit::UIEvent* /*event*/) {
  // Comes before the check, so that an ignored touch loses its preview as well.
  removePreview();
  TouchState& state = touchState();
  if (state.shouldIgnoreTouch) {
    state.shouldIgnoreTouch = false;
    return;
  }
  layerKeyPressed(state.beganTouchTag);
}

void DrawnKeyPad::touchesCancelled(const uikit::UITouchSet& /*touches*/,
                                   uikit::UIEvent* /*event*/) {
  removePreview();
  // Clears the key and the ignore mark together, so a cancelled touch does not affect the next
  // one.
  touchState() = TouchState();
}

// Asks the subviews and not the pad, because viewWithTag also considers the view it is called on.
uikit::UIView* DrawnKeyPad::subviewWithTag(uikit::NSInteger tag) const {
  for (const auto& subview : subviews()) {
    if (uikit::UIView* found = subview->viewWithTag(tag)) return found;
  }
  return nullptr;
}

void DrawnKeyPad::removePreview() {
  uikit::UIView* preview = subviewWithTag(kPreviewTag);
  if (preview && preview->superview()) preview->removeFromSuperview();
}

// Adds a preview without removing an earlier one, and removePreview takes away one per call, so it
// has to run between two previews.
void DrawnKeyPad::showPreview(const std::u16string& caption, int32_t style, CGRect key) {
  const std::shared_ptr<SKPressedView> preview = SKPressedView::pressedView(caption, style);
  preview->setTag(kPreviewTag);
  const CGSize size = preview->bounds().size;
  CGFloat x = cg::CGRectGetMidX(key);
  // Styles 2 and 0 move the preview a tenth of its width to the right or left of the key's middle;
  // others stay centred.
  if (style == 2) x += size.width / 10;
  if (style == 0) x -= size.width / 10;
  preview->setCenter(
      uikit::CGPointMake(x, cg::CGRectGetMidY(key) - (size.height - key.size.height) / 2 + 2));
  addSubview(preview);
}

void DrawnKeyPad::sendToContainer(int64_t code) const {
  if (const std::shared_ptr<IKeyboardContainer> container = parentContainerView()) {
    container->keyboardKeyPressed(code);
  }
}

const AccessibilityElements& DrawnKeyPad::accessibilityElements() {
  // The list is built at the first request and then reused for as long as it is held, so indexes
  // and element pointers stay the same between calls.
  if (accessibilityElements_) return *accessibilityElements_;
  AccessibilityElements& elements = accessibilityElements_.emplace();
  const std::shared_ptr<uikit::UIView> self = weak_from_this().lock();
  // Drawn keys come first and buttons after them in subview order; the indexes handed out depend
  // on this.
  for (DrawnKey& key : drawnKeys()) {
    elements.push_back(
        std::make_shared<KeyboardAccessibilityElement>(self, std::move(key.title), key.rect));
  }
  for (const auto& subview : subviews()) {
    if (const auto* button = dynamic_cast<const uikit::UIButton*>(subview.get())) {
      elements.push_back(std::make_shared<KeyboardAccessibilityElement>(
          self, button->accessibilityLabel(), button->frame()));
    }
  }
  return elements;
}

int64_t DrawnKeyPad::accessibilityElementCount() {
  return static_cast<int64_t>(accessibilityElements().size());
}

std::shared_ptr<KeyboardAccessibilityElement> DrawnKeyPad::accessibilityElementAtIndex(
    int64_t index) {
  const AccessibilityElements& elements = accessibilityElements();
  if (index < 0 || static_cast<uint64_t>(index) >= elements.size()) return nullptr;
  return elements[static_cast<size_t>(index)];
}

int64_t DrawnKeyPad::indexOfAccessibilityElement(const uikit::UIAccessibilityElement* element) {
  const AccessibilityElements& elements = accessibilityElements();
  for (size_t i = 0; i < elements.size(); ++i) {
    // Compares addresses, so an equal-looking element from elsewhere is not found.
    if (elements[i].get() == element) return static_cast<int64_t>(i);
  }
  return foundation::NSNotFound;
}

}  // namespace tastra
