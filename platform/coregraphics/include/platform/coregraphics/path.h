// Paths; the keyboard only lays text out in rectangles.
#ifndef PLATFORM_COREGRAPHICS_PATH_H_
#define PLATFORM_COREGRAPHICS_PATH_H_

#include <memory>

#include "platform/coregraphics/geometry.h"

namespace coregraphics {

struct CGPath {
  CGRect rect;
};

using CGPathRef = std::shared_ptr<const CGPath>;

inline CGPathRef CGPathCreateWithRect(CGRect rect) {
  return std::make_shared<const CGPath>(CGPath{rect});
}

}  // namespace coregraphics

#endif  // PLATFORM_COREGRAPHICS_PATH_H_
