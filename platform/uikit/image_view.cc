#include "platform/uikit/image_view.h"

#include <typeinfo>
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

std::optional<UIView::DrawingKey> UIImageView::drawingKey() const {
  // Only a plain image view: a subclass may draw otherwise. Images do not
  // change; the key names the image, which the kept pixels keep alive.
  if (typeid(*this) != typeid(UIImageView) || !image_) return std::nullopt;
  const UIImage* image = image_.get();
  return DrawingKey{"image" + std::string(reinterpret_cast<const char*>(&image), sizeof image),
                    image_};
}

}  // namespace uikit
