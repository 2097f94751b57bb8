#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/image.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;

SKeyboardNumbersView::SKeyboardNumbersView(CGRect frame) : DigitPad(frame) {}

std::vector<int64_t> SKeyboardNumbersView::randomArray() {
  std::vector<int64_t> source{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int64_t> result(source.size());
  for (size_t i = 0; i < result.size(); ++i) {
    const uint32_t random = randomSource_ ? randomSource_() : arc4random();
    const size_t k = random % source.size();
    result[i] = source[k];
    source[k] = source.back();
    source.pop_back();
  }
  return result;
}

void SKeyboardNumbersView::drawRect(CGRect rect) {
  DigitPad::drawRect(rect);
  const DigitPadLayout layout(true);
  const CGFloat h = layout.rowHeight;
  const CGFloat c = layout.outer;
  const CGFloat m = layout.middle;
  const auto numberButtons = std::make_shared<KeyboardNumberButtons>();
  const ButtonDictionary& buttons = numberButtons->buttons();

  addSubview(placeKey(objectForKey(buttons, u"delete"), CGRectMake(c + m, 3 * h, c, h)));
  addSubview(placeKey(objectForKey(buttons, u"done_inner"), CGRectMake(0, 3 * h, c, h)));

  const std::vector<int64_t> order = randomArray();
  std::map<int64_t, int64_t> position;  // of each digit in the order
  for (size_t p = 0; p < order.size(); ++p) position[order[p]] = static_cast<int64_t>(p);
  std::map<int64_t, std::u16string> captions;
  for (const auto& [digit, caption] : DigitCaptions()) captions[position[digit]] = caption;
  setNumberToCharacters(captions);

  for (size_t p = 0; p < order.size(); ++p) {
    const auto slot = static_cast<int64_t>(p);
    // The first digit takes the bottom middle, the others the slots 1 to 9.
    const bool bottom = slot == 0;
    const std::u16string background =
        bottom ? u"key_num_column_2_last_row"
               : u"key_num_column_" + foundation::Literal(std::to_string((slot - 1) % 3 + 1));
    const std::shared_ptr<UIButton> key =
        placeKey(objectForKey(buttons, foundation::Literal(std::to_string(order[p]))),
                 bottom ? CGRectMake(c, 3 * h, m, h) : layout.Cell(slot, 0));
    key->setBackgroundImage(uikit::UIImage::imageNamed(background), uikit::UIControlStateNormal);
    key->setBackgroundImage(uikit::UIImage::imageNamed(background + u"_pressed"),
                            uikit::UIControlStateHighlighted);
    SetTitleBand(key.get(), h);
    AddCaption(key.get(), h, captionOf(slot));
    addSubview(key);
  }
}

}  // namespace tastra
