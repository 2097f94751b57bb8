/*
 * Describes control keys as data and turns such a description into a button. The look functions
 * fill in tag, texts, images, colours and font, and MakeControlKey copies them onto a new button.
 * It attaches no action and does not read the event that DoneKeyLook names, so connecting the key
 * is left to its caller. The done key of the top strip takes another way: it comes ready made from
 * KeyboardNumberButtons and is just given its place.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/control_keys.h"

#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/uikit/image.h"

namespace tastra {

using uikit::UIColor;

// The values go to the fields by position, so their order here matters. The key has a picture
// instead of a title, with a label for accessibility. Its background is the same in all three
// states, so a press shows in the picture alone.
ControlKeyLook DeleteKeyLook(const UIColor& titleColor, const uikit::UIFont& titleFont) {
  return {kKeyDelete,
          std::nullopt,
          kDeleteLabel,
          {{uikit::UIControlStateNormal, u"key_fat_bg_blue"},
           {uikit::UIControlStateHighlighted, u"key_fat_bg_blue"},
           {uikit::UIControlStateSelected, u"key_fat_bg_blue"}},
          {{uikit::UIControlStateNormal, u"key_backspace_normal"},
           {uikit::UIControlStateHighlighted, u"key_backspace_pressed"}},
          {{uikit::UIControlStateNormal, titleColor}},
          titleFont};
}

// The reverse of the delete key: a title and no picture. The title turns from white to black when
// the key is pressed or selected.
ControlKeyLook PadKeyLook(int64_t tag, const char16_t* title,
                          std::optional<std::u16string> accessibilityLabel,
                          const uikit::UIFont& titleFont) {
  return {tag,
          title,
          std::move(accessibilityLabel),
          {{uikit::UIControlStateNormal, u"key_mood_normal"},
           {uikit::UIControlStateHighlighted, u"key_mood_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::blackColor()},
           {uikit::UIControlStateSelected, UIColor::blackColor()}},
          titleFont};
}

// The title stays white under the finger. The last value asks for the action on touch down; the
// other two looks leave that field at its default.
ControlKeyLook DoneKeyLook() {
  return {kKeyDone,
          kDoneTitle,
          std::nullopt,
          {{uikit::UIControlStateNormal, u"key_mood_normal"},
           {uikit::UIControlStateHighlighted, u"key_mood_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::whiteColor()}},
          uikit::UIFont::boldSystemFontOfSize(18),
          uikit::UIControlEventTouchDown};
}

std::shared_ptr<uikit::UIButton> MakeControlKey(const ControlKeyLook& look, uikit::CGRect frame) {
  std::shared_ptr<uikit::UIButton> key = uikit::UIButton::buttonWithType(uikit::UIButtonTypeCustom);
  key->setFrame(frame);
  key->setTag(look.tag);
  // An absent title, label or font is skipped, which leaves the button's own default.
  if (look.title) key->setTitle(look.title, uikit::UIControlStateNormal);
  if (look.accessibilityLabel) key->setAccessibilityLabel(look.accessibilityLabel);
  for (const auto& [state, name] : look.backgroundImages) {
    key->setBackgroundImage(uikit::UIImage::imageNamed(name), state);
  }
  for (const auto& [state, name] : look.images) {
    key->setImage(uikit::UIImage::imageNamed(name), state);
  }
  for (const auto& [state, colour] : look.titleColors) key->setTitleColor(colour, state);
  if (look.titleFont) key->titleLabel()->setFont(*look.titleFont);
  return key;
}

// The key takes the right-hand fifth of the strip: for a width of 375 it is 75 wide and starts at
// 300. The returned pointer shares ownership, so the key outlives the local KeyboardNumberButtons.
std::shared_ptr<uikit::UIButton> MakeStripDoneKey(uikit::CGFloat width, uikit::CGFloat strip) {
  const auto numberButtons = std::make_shared<KeyboardNumberButtons>();
  const std::shared_ptr<uikit::UIButton> done =
      objectForKey(numberButtons->buttons(), u"done_outer");
  done->setFrame(uikit::CGRectMake(width - width * 64 / 320, 0, width * 64 / 320, strip));
  return done;
}

}  // namespace tastra
