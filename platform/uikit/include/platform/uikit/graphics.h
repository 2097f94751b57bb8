// The current drawing context: a stack of contexts on the main thread. A
// view's draw pass pushes its own; an image context is a bitmap whose user
// space runs y downward in points, as views draw.
#ifndef PLATFORM_UIKIT_GRAPHICS_H_
#define PLATFORM_UIKIT_GRAPHICS_H_

#include <memory>

#include "platform/coregraphics/context.h"
#include "platform/uikit/geometry.h"

namespace uikit {

class UIImage;

// The context on top of the stack; none outside any draw pass or image
// context.
coregraphics::CGContext* UIGraphicsGetCurrentContext();

void UIGraphicsPushContext(coregraphics::CGContext* context);
void UIGraphicsPopContext();

// Pushes a transparent bitmap context of `size` points at `scale` pixels a
// point (0: the main screen's scale); `opaque` is only a hint. A size
// without area pushes no context (the current context is then none) and
// must still be ended.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);

// The current image context's picture so far; none when the current
// context is not an image context.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();

// Pops and releases the image context on top of the stack.
void UIGraphicsEndImageContext();

}  // namespace uikit

#endif  // PLATFORM_UIKIT_GRAPHICS_H_
