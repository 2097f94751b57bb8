/*
 * Builds the buttons of the digit pads and files them by name in one dictionary. The constructor
 * starts with an empty dictionary and has creatButtons fill it, which describes each button as a
 * Style and passes it to Make. Character keys get their index in the character table as tag, the
 * others a control code.
 */
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"

#include <cstdio>
#include <optional>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/image.h"

namespace tastra {

using uikit::UIButton;
using uikit::UIColor;
using uikit::UIFont;
using uikit::UIImage;

namespace {

constexpr char16_t kDone[] = u"\u5B8C \u6210";   // 完 成
constexpr char16_t kChange[] = u"\u5207\u6362";  // 切换
constexpr char16_t kDelete[] = u"\u5220\u9664";  // 删除

// Filled by position in the calls below, so the order of the fields matters.
struct Style {
  std::optional<std::u16string> title;
  int64_t tag;
  UIFont font;
  std::optional<std::u16string> background;  // normal state
  std::u16string pressedBackground;          // highlighted state
};

std::shared_ptr<UIButton> Make(const Style& style) {
  std::shared_ptr<UIButton> button = UIButton::buttonWithType(uikit::UIButtonTypeCustom);
  button->setBackgroundColor(UIColor::clearColor());
  button->setTitleColor(UIColor::whiteColor(), uikit::UIControlStateNormal);
  button->setTitle(style.title, uikit::UIControlStateNormal);
  button->titleLabel()->setFont(style.font);
  // Without a normal background the button shows one only while pressed.
  if (style.background) {
    button->setBackgroundImage(UIImage::imageNamed(*style.background), uikit::UIControlStateNormal);
  }
  button->setBackgroundImage(UIImage::imageNamed(style.pressedBackground),
                             uikit::UIControlStateHighlighted);
  button->setTag(style.tag);
  return button;
}

}  // namespace

// Looks up with find, so asking for an unknown name does not add an empty entry as operator[]
// would.
std::shared_ptr<UIButton> objectForKey(const ButtonDictionary& buttons,
                                       const std::u16string& name) {
  const auto it = buttons.find(name);
  return it == buttons.end() ? nullptr : it->second;
}

KeyboardNumberButtons::KeyboardNumberButtons() {
  setButtons(ButtonDictionary());
  creatButtons();
}

void KeyboardNumberButtons::creatButtons() {
  const UIFont digitFont = UIFont::boldSystemFontOfSize(30);
  // The tag is the table index, not the digit: "0" comes after "9" in the table and gets 9, while
  // "1" gets 0.
  buttons_[u"0"] = Make({u"0", GetIndexUsingChar('0'), digitFont, u"key_num_column_2_last_row",
                         u"key_num_column_2_last_row_pressed"});
  for (unsigned char digit = 1; digit <= 9; ++digit) {
    // Room for the longest unsigned char, three digits and the closing NUL.
    char text[4];
    std::snprintf(text, sizeof text, "%hhu", digit);
    const std::u16string name = foundation::Literal(text);
    // The digit's column on the fixed pad: 1 4 7, 2 5 8, 3 6 9.
    const int column = digit % 3 == 0 ? 3 : digit % 3;
    const std::u16string background =
        u"key_num_column_" + foundation::Literal(std::to_string(column));
    buttons_[name] =
        Make({name, GetIndexUsingChar(text[0]), digitFont, background, background + u"_pressed"});
  }

  // This key shows an icon and has no title, so the accessibility label set below supplies its
  // name.
  std::shared_ptr<UIButton> del =
      Make({std::nullopt, kKeyDelete, digitFont, u"key_num_column_3_last_row",
            u"key_num_column_3_last_row_pressed"});
  const std::shared_ptr<UIImage> icon = UIImage::imageNamed(u"key_icon_del");
  del->setImage(icon, uikit::UIControlStateNormal);
  del->setImage(icon, uikit::UIControlStateHighlighted);
  del->setAccessibilityLabel(kDelete);
  buttons_[u"delete"] = del;

  const UIFont bold20 = UIFont::boldSystemFontOfSize(20);
  const std::u16string lastRow = u"key_num_column_1_last_row";
  const std::u16string lastRowPressed = u"key_num_column_1_last_row_pressed";
  // Both done buttons carry the same code and differ only in looks: the outer one has a lighter
  // font and no normal background.
  buttons_[u"done_inner"] = Make({kDone, kKeyDone, bold20, lastRow, lastRowPressed});
  buttons_[u"done_outer"] =
      Make({kDone, kKeyDone, UIFont::systemFontOfSize(17), std::nullopt, lastRowPressed});
  buttons_[u"."] = Make({u".", GetIndexUsingChar('.'), bold20, lastRow, lastRowPressed});
  buttons_[u"X"] = Make({u"X", GetIndexUsingChar('X'), bold20, lastRow, lastRowPressed});
  buttons_[u"change"] = Make({kChange, kKeyCharacters, bold20, lastRow, lastRowPressed});
  buttons_[u"ABC"] = Make({u"ABC", kKeyNewLoginCharacters, bold20, lastRow, lastRowPressed});
}

}  // namespace tastra
