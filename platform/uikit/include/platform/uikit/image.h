// Images: a bitmap with the number of its pixels per point. Images by name
// come from the main bundle's resource folder as PNG files: "name" means
// "name.png", and on a screen of scale 2 or 3 "name@2x.png" or
// "name@3x.png" is taken first when it is there.
#ifndef PLATFORM_UIKIT_IMAGE_H_
#define PLATFORM_UIKIT_IMAGE_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/coregraphics/image.h"
#include "platform/foundation/data.h"
#include "platform/uikit/geometry.h"

namespace uikit {

using coregraphics::CGImageRef;

class UIImage {
 public:
  UIImage(CGImageRef image, CGFloat scale);

  // The image of that name among the app's resources, or none. Images are
  // decoded once and shared.
  static std::shared_ptr<UIImage> imageNamed(const std::u16string& name);
  static std::shared_ptr<UIImage> imageWithCGImage(CGImageRef image, CGFloat scale);

  // Size in points: pixels divided by the scale.
  CGSize size() const;
  CGFloat scale() const { return scale_; }
  CGImageRef CGImage() const { return image_; }

  // Draws the image upright, stretched over the rectangle, into the current
  // context (whose user space runs y downward, as views draw).
  void drawInRect(CGRect rect) const;

 private:
  CGImageRef image_;
  CGFloat scale_;
};

// The image as PNG bytes; absent for no image.
std::optional<foundation::Data> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);

}  // namespace uikit

#endif  // PLATFORM_UIKIT_IMAGE_H_
