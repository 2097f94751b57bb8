#include "platform/uikit/image_view.h"

#include <utility>

namespace uikit {

UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIImageView(CGRect{CGPoint{}, image ? image->size() : CGSize{}}) {
  image_ = std::move(image);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::drawRect(CGRect rect) {
  if (image_) image_->drawInRect(rect);
}

}  // namespace uikit
