// Buttons: a control with a background image, an image and a title for each
// state (a state without its own falls back to the normal state's). The
// background image fills the button, the image stands centred at its own
// size (shrunk to fit), and the title label covers the button with its text
// centred until someone gives it another frame.
#ifndef PLATFORM_UIKIT_BUTTON_H_
#define PLATFORM_UIKIT_BUTTON_H_

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/color.h"
#include "platform/uikit/control.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

namespace uikit {

enum UIButtonType : NSInteger { UIButtonTypeCustom = 0 };

class UIButton : public UIControl {
 public:
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
  // A button of the custom type (no styling of its own).
  explicit UIButton(CGRect frame = CGRectZero);

  UIButtonType buttonType() const { return UIButtonTypeCustom; }

  void setTitle(std::optional<std::u16string> title, UIControlState state);
  std::optional<std::u16string> titleForState(UIControlState state) const;
  void setTitleColor(std::optional<UIColor> color, UIControlState state);
  // White when no state has a colour.
  UIColor titleColorForState(UIControlState state) const;
  void setImage(std::shared_ptr<UIImage> image, UIControlState state);
  std::shared_ptr<UIImage> imageForState(UIControlState state) const;
  void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
  std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

  std::optional<std::u16string> currentTitle() const { return titleForState(state()); }
  UIColor currentTitleColor() const { return titleColorForState(state()); }
  std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
  std::shared_ptr<UIImage> currentBackgroundImage() const {
    return backgroundImageForState(state());
  }

  UILabel* titleLabel() const { return titleLabel_.get(); }
  UIImageView* imageView() const { return imageView_.get(); }

  // The label set for the button, else its current title.
  std::optional<std::u16string> accessibilityLabel() const override;

  void layoutSubviews() override;

 protected:
  void stateDidChange() override { Refresh(); }

 private:
  void Refresh();

  std::map<UIControlState, std::u16string> titles_;
  std::map<UIControlState, UIColor> titleColors_;
  std::map<UIControlState, std::shared_ptr<UIImage>> images_;
  std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
  std::shared_ptr<UIImageView> backgroundView_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> titleLabel_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_BUTTON_H_
