// Image views: an image stretched over the view. They take no touches.
#ifndef PLATFORM_UIKIT_IMAGE_VIEW_H_
#define PLATFORM_UIKIT_IMAGE_VIEW_H_

#include <memory>

#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

namespace uikit {

class UIImageView : public UIView {
 public:
  explicit UIImageView(CGRect frame = CGRectZero);
  // A view of the image's size at the origin.
  explicit UIImageView(std::shared_ptr<UIImage> image);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);

  void drawRect(CGRect rect) override;

 protected:
  std::optional<DrawingKey> drawingKey() const override;

 private:
  std::shared_ptr<UIImage> image_;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_IMAGE_VIEW_H_
