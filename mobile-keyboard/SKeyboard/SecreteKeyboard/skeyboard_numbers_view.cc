#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "SKeyboard/Common/utility.h"
#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;

namespace {

// Layout values, from the main screen's width and the device class.
struct Layout {
  Layout() {
    const bool plus = Utility::isIphone6Plus();
    const int strip = plus ? 45 : 36;
    const int keyboard = plus ? 271 : 252;
    rowHeight = (keyboard - strip) / 4;  // whole points, the rest dropped
    const CGFloat r = uikit::UIScreen::mainScreen().bounds().size.width / 320;
    outer = 105 * r;
    middle = 111 * r;
  }
  CGFloat rowHeight;
  CGFloat outer;
  CGFloat middle;
};

}  // namespace

SKeyboardNumbersView::SKeyboardNumbersView(CGRect frame) : IKeyboardView(frame) {
  setBackgroundColor(uikit::UIColor::clearColor());
  setNumberToCharacters(DigitCaptions());
}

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
  IKeyboardView::drawRect(rect);
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  const Layout layout;
  const CGFloat h = layout.rowHeight;
  const CGFloat c = layout.outer;
  const CGFloat m = layout.middle;
  const auto self = std::static_pointer_cast<SKeyboardNumbersView>(weak_from_this().lock());
  const auto numberButtons = std::make_shared<KeyboardNumberButtons>();
  const ButtonDictionary& buttons = numberButtons->buttons();

  const std::shared_ptr<UIButton> del = objectForKey(buttons, u"delete");
  del->setFrame(CGRectMake(c + m, 3 * h, c, h));
  del->addTarget(self, &SKeyboardNumbersView::keyPressed, uikit::UIControlEventTouchUpInside);
  addSubview(del);
  const std::shared_ptr<UIButton> done = objectForKey(buttons, u"done_inner");
  done->setFrame(CGRectMake(0, 3 * h, c, h));
  done->addTarget(self, &SKeyboardNumbersView::keyPressed, uikit::UIControlEventTouchUpInside);
  addSubview(done);

  const std::vector<int64_t> order = randomArray();
  std::map<int64_t, int64_t> position;  // of each digit in the order
  for (size_t p = 0; p < order.size(); ++p) position[order[p]] = static_cast<int64_t>(p);
  std::map<int64_t, std::u16string> captions;
  for (const auto& [digit, caption] : DigitCaptions()) captions[position[digit]] = caption;
  setNumberToCharacters(captions);

  for (size_t p = 0; p < order.size(); ++p) {
    const std::shared_ptr<UIButton> key =
        objectForKey(buttons, foundation::Literal(std::to_string(order[p])));
    CGRect cell;
    std::u16string background;
    if (p == 0) {
      cell = CGRectMake(c, 3 * h, m, h);
      background = u"key_num_column_2_last_row";
    } else {
      const CGFloat y = static_cast<CGFloat>((p - 1) / 3) * h;
      switch (p % 3) {
        case 1:
          cell = CGRectMake(0, y, c, h);
          background = u"key_num_column_1";
          break;
        case 2:
          cell = CGRectMake(c, y, m, h);
          background = u"key_num_column_2";
          break;
        default:
          cell = CGRectMake(c + m, y, c, h);
          background = u"key_num_column_3";
          break;
      }
    }
    key->setFrame(cell);
    key->setBackgroundImage(uikit::UIImage::imageNamed(background), uikit::UIControlStateNormal);
    key->setBackgroundImage(uikit::UIImage::imageNamed(background + u"_pressed"),
                            uikit::UIControlStateHighlighted);
    SetTitleBand(key.get(), h);
    const auto caption = numberToCharacters_.find(static_cast<int64_t>(p));
    AddCaption(
        key.get(), h,
        caption == numberToCharacters_.end() ? std::nullopt : std::optional(caption->second));
    key->addTarget(self, &SKeyboardNumbersView::keyPressed, uikit::UIControlEventTouchUpInside);
    addSubview(key);
  }
}

void SKeyboardNumbersView::keyPressed(UIButton* sender) {
  if (const std::shared_ptr<IKeyboardContainer> container = parentContainerView()) {
    container->keyboardKeyPressed(sender->tag());
  }
}

}  // namespace tastra
