#include "SKeyboard/SecreteKeyboard/sk_pressed_view.h"

#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::CGRectZero;

SKPressedView::SKPressedView(uikit::CGRect frame) : UIView(frame) {
  setBackgroundColor(uikit::UIColor::clearColor());
}

std::shared_ptr<SKPressedView> SKPressedView::pressedView(const std::u16string& caption,
                                                          int32_t style) {
  static constexpr const char16_t* kImages[] = {u"key_pressed_leftside", u"key_pressed_middle",
                                                u"key_pressed_rightside",
                                                u"key_pressed_fat_middle"};
  auto preview = std::make_shared<SKPressedView>(CGRectZero);
  auto label = std::make_shared<uikit::UILabel>(CGRectZero);
  label->setFont(uikit::UIFont::systemFontOfSize(24));
  label->setTextColor(uikit::UIColor::blackColor());
  label->setBackgroundColor(uikit::UIColor::clearColor());
  label->setTextAlignment(uikit::NSTextAlignment::kCenter);
  label->setText(caption);
  preview->addSubview(label);

  auto imageView = std::make_shared<uikit::UIImageView>(CGRectZero);
  // Compared unsigned: negative styles are none of the four.
  if (static_cast<uint32_t>(style) <= 3) {
    preview->setFrame(CGRectMake(0, 0, 128, 143));
    imageView->setImage(uikit::UIImage::imageNamed(kImages[style]));
    imageView->setFrame(preview->bounds());
    preview->insertSubview(imageView, label.get());
  }
  label->setFrame(CGRectMake(preview->frame().size.width / 2 - 13, 52, 26, 26));
  return preview;
}

}  // namespace tastra
