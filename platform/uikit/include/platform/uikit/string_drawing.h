// Measuring and drawing plain texts in one font, in the views' y-down
// space, through the text engine (platform/coretext).
#ifndef PLATFORM_UIKIT_STRING_DRAWING_H_
#define PLATFORM_UIKIT_STRING_DRAWING_H_

#include <string>

#include "platform/uikit/color.h"
#include "platform/uikit/font.h"
#include "platform/uikit/geometry.h"

namespace uikit {
namespace UIStringDrawing {

// The size of the text on one line in the font, each side rounded up to a
// whole point; zero for the empty text.
CGSize sizeWithFont(const std::u16string& self, const UIFont& font);

// Draws the text on one line into the current context, its line box at
// `origin` (the upper left corner); nothing outside a context.
void drawAtPoint(const std::u16string& self, CGPoint origin, const UIFont& font,
                 const UIColor& color);

}  // namespace UIStringDrawing
}  // namespace uikit

#endif  // PLATFORM_UIKIT_STRING_DRAWING_H_
