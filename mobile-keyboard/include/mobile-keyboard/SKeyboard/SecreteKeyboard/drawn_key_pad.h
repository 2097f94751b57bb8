// What the letter and symbol pads do alike with the character keys they
// draw themselves (keys that have no view of their own): they follow one
// touch at a time over them, show the press preview above the key under the
// finger, hand the key's code to the container when the finger is lifted,
// and describe those keys and their buttons to assistive technologies.
//
// The touch state is kept once per pad class, shared by all pads of that
// class: the container shows one pad at a time. A touch is ignored (it
// delivers nothing when it ends) once it has been on no key at any moment.
// A touch the device cancels ends like an ignored one: the preview goes,
// the state is cleared and nothing is delivered.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_KEY_PAD_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_KEY_PAD_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_accessibility_element.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "platform/uikit/touch.h"

namespace tastra {

using AccessibilityElements = std::vector<std::shared_ptr<KeyboardAccessibilityElement>>;

class DrawnKeyPad : public IKeyboardView {
 public:
  // The view tag of the press preview.
  static constexpr uikit::NSInteger kPreviewTag = 136;

  // The hit test: the code of the key at the point (in the pad's
  // coordinates), whose rectangle it writes into `rect`; 0 when no key is
  // there, with `rect` left as the caller set it.
  virtual int64_t retriveTagByPoint(uikit::CGPoint point, CGRect* rect) = 0;
  // Shows the press preview for the key, replacing the one shown.
  virtual void keyDown(int64_t tag, CGRect rect) = 0;
  // Removes the preview and hands the key's code to the container.
  virtual void layerKeyPressed(int64_t tag) = 0;

  void touchesBegan(const uikit::UITouchSet& touches, uikit::UIEvent* event) override;
  void touchesMoved(const uikit::UITouchSet& touches, uikit::UIEvent* event) override;
  void touchesEnded(const uikit::UITouchSet& touches, uikit::UIEvent* event) override;
  void touchesCancelled(const uikit::UITouchSet& touches, uikit::UIEvent* event) override;

  // The pad as an accessibility container: one element per drawn key, then
  // one per button in subview order, built when the cache is empty. Every
  // draw pass empties the cache.
  const AccessibilityElements& accessibilityElements();
  void setAccessibilityElements(std::optional<AccessibilityElements> elements) {
    accessibilityElements_ = std::move(elements);
  }
  int64_t accessibilityElementCount();
  // None for an index outside the list.
  std::shared_ptr<KeyboardAccessibilityElement> accessibilityElementAtIndex(int64_t index);
  // foundation::NSNotFound for an element that is not in the list.
  int64_t indexOfAccessibilityElement(const uikit::UIAccessibilityElement* element);

  // The container, not owned; none when it has gone or was never set.
  std::shared_ptr<IKeyboardContainer> parentContainerView() const {
    return parentContainerView_.lock();
  }
  void setParentContainerView(const std::shared_ptr<IKeyboardContainer>& container) {
    parentContainerView_ = container;
  }

 protected:
  explicit DrawnKeyPad(CGRect frame);

  // The tracking state of one pad class.
  struct TouchState {
    int64_t beganTouchTag = 0;  // the key last found under the touch
    bool shouldIgnoreTouch = false;
  };
  virtual TouchState& touchState() = 0;

  // A drawn key as assistive technologies see it.
  struct DrawnKey {
    std::optional<std::u16string> title;
    CGRect rect;
  };
  // The drawn keys in the order their elements are listed.
  virtual std::vector<DrawnKey> drawnKeys() = 0;

  // The pad's subview (or a subview's descendant) with the tag; none.
  uikit::UIView* subviewWithTag(uikit::NSInteger tag) const;
  void removePreview();
  // Adds a preview of the style over the key: styles 0 and 2 (the keys at
  // a row's right and left ends) stand a tenth of the preview's width
  // towards the middle of the row; the preview's lower edge lies 2 points
  // below the key's.
  void showPreview(const std::u16string& caption, int32_t style, CGRect key);
  // Hands the code to the container, when there is one.
  void sendToContainer(int64_t code) const;

 private:
  // Hit tests the touch's location: the key's code, or none when the touch
  // is on no key.
  std::optional<std::pair<int64_t, CGRect>> KeyUnder(const uikit::UITouchSet& touches);
  // A touch that began or moved: the preview of the key under it, which
  // becomes the key it delivers; on no key, the touch is ignored.
  void FollowTouch(const uikit::UITouchSet& touches);

  std::weak_ptr<IKeyboardContainer> parentContainerView_;
  std::optional<AccessibilityElements> accessibilityElements_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DRAWN_KEY_PAD_H_
