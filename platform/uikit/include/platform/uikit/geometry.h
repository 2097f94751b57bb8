// The drawing system's geometry and scalar types, as views use them.
#ifndef PLATFORM_UIKIT_GEOMETRY_H_
#define PLATFORM_UIKIT_GEOMETRY_H_

#include <cstdint>

#include "platform/coregraphics/geometry.h"

namespace uikit {

using coregraphics::CGFloat;
using coregraphics::CGPoint;
using coregraphics::CGPointMake;
using coregraphics::CGRect;
using coregraphics::CGRectMake;
using coregraphics::CGRectZero;
using coregraphics::CGSize;
using coregraphics::CGSizeMake;

using NSInteger = int64_t;
using NSUInteger = uint64_t;

}  // namespace uikit

#endif  // PLATFORM_UIKIT_GEOMETRY_H_
