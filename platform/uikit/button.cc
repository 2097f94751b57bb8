/*
 * Works out what a button shows in its current state and hands it to three subviews, added in the
 * order background, image, title, so that the title is drawn on top. The setters store a value per
 * state and then call Refresh, which looks up the current values again. The background and the
 * title get their frames in layoutSubviews, while Refresh places the image, whose frame depends on
 * the picture.
 */
#include "platform/uikit/button.h"

#include <algorithm>
#include <utility>

namespace uikit {

namespace {

// The value of the state, else that of the normal state.
template <class Map>
const typename Map::mapped_type* ForState(const Map& values, UIControlState state) {
  // A combined state, such as highlighted and selected, matches only an entry stored for that very
  // combination; its parts are not tried one by one.
  auto it = values.find(state);
  if (it == values.end()) it = values.find(UIControlStateNormal);
  return it == values.end() ? nullptr : &it->second;
}

// An absent value erases the entry, so that the state falls back to the normal one again.
template <class Map, class Value>
void Store(Map* values, UIControlState state, std::optional<Value> value) {
  if (value) {
    values->insert_or_assign(state, std::move(*value));
  } else {
    values->erase(state);
  }
}

}  // namespace

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType /*type*/) {
  return std::make_shared<UIButton>();
}

UIButton::UIButton(CGRect frame)
    : UIControl(frame),
      backgroundView_(std::make_shared<UIImageView>()),
      imageView_(std::make_shared<UIImageView>()),
      titleLabel_(std::make_shared<UILabel>()) {
  titleLabel_->setFont(UIFont::systemFontOfSize(15));
  titleLabel_->setTextAlignment(NSTextAlignment::kCenter);
  addSubview(backgroundView_);
  addSubview(imageView_);
  addSubview(titleLabel_);
  layoutSubviews();
}

void UIButton::setTitle(std::optional<std::u16string> title, UIControlState state) {
  Store(&titles_, state, std::move(title));
  Refresh();
}

std::optional<std::u16string> UIButton::titleForState(UIControlState state) const {
  const std::u16string* title = ForState(titles_, state);
  if (!title) return std::nullopt;
  return *title;
}

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
  Store(&titleColors_, state, color);
  Refresh();
}

UIColor UIButton::titleColorForState(UIControlState state) const {
  const UIColor* color = ForState(titleColors_, state);
  return color ? *color : UIColor::whiteColor();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
  // A null image becomes an absent value; stored as it is, it would hide the normal state's image.
  Store(&images_, state, image ? std::optional(std::move(image)) : std::nullopt);
  Refresh();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
  const auto* image = ForState(images_, state);
  return image ? *image : nullptr;
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
  Store(&backgroundImages_, state, image ? std::optional(std::move(image)) : std::nullopt);
  Refresh();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
  const auto* image = ForState(backgroundImages_, state);
  return image ? *image : nullptr;
}

std::optional<std::u16string> UIButton::accessibilityLabel() const {
  if (auto label = UIView::accessibilityLabel()) return label;
  return currentTitle();
}

void UIButton::layoutSubviews() {
  backgroundView_->setFrame(bounds());
  titleLabel_->setFrame(bounds());
  Refresh();
}

void UIButton::Refresh() {
  backgroundView_->setImage(currentBackgroundImage());
  const std::shared_ptr<UIImage> image = currentImage();
  imageView_->setImage(image);
  CGSize size = image ? image->size() : CGSize{};
  const CGSize room = bounds().size;
  // Too large an image shrinks by the tighter of the two ratios and keeps its proportions: 120 by
  // 40 in a room of 60 by 40 gives min(0.5, 1), so 60 by 20. Smaller images are not enlarged.
  if (size.width > room.width || size.height > room.height) {
    const CGFloat shrink = std::min(room.width / size.width, room.height / size.height);
    size = CGSize{size.width * shrink, size.height * shrink};
  }
  imageView_->setFrame(
      CGRect{{(room.width - size.width) / 2, (room.height - size.height) / 2}, size});
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
}

}  // namespace uikit
