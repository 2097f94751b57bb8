/*
 * Keeps a stack of drawing contexts whose top entry is the current one. Pushed contexts stay owned
 * by the caller, while image contexts are bitmaps owned by their entry. Each of the two removal
 * calls takes off the top only when it is of its own kind, so a mismatched call changes nothing.
 * The stack is one static vector without a lock, shared by all callers.
 */
#include "platform/uikit/graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace uikit {

namespace {

struct Entry {
  coregraphics::CGContext* context;
  std::unique_ptr<coregraphics::CGContext> owned;  // for image contexts
  bool image = false;
  CGFloat scale = 1;
};

std::vector<Entry>& Stack() {
  static std::vector<Entry> stack;
  return stack;
}

}  // namespace

coregraphics::CGContext* UIGraphicsGetCurrentContext() {
  return Stack().empty() ? nullptr : Stack().back().context;
}

void UIGraphicsPushContext(coregraphics::CGContext* context) {
  Stack().push_back(Entry{context, nullptr});
}

void UIGraphicsPopContext() {
  if (!Stack().empty() && !Stack().back().image) Stack().pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool /*opaque*/, CGFloat scale) {
  // Written as a negation so that NaN, like zero or a negative scale, selects the screen's scale.
  if (!(scale > 0)) scale = UIScreen::mainScreen().scale();
  std::unique_ptr<coregraphics::CGContext> context;
  // For an empty or non-finite size the context stays null, but an entry is still pushed, so the
  // matching end call has its own entry to remove.
  if (size.width > 0 && size.height > 0 && std::isfinite(size.width * size.height * scale)) {
    const double height = std::ceil(size.height * scale);
    context = coregraphics::CGBitmapContextCreate(
        static_cast<size_t>(std::min(std::ceil(size.width * scale), 1e6)),
        static_cast<size_t>(std::min(height, 1e6)));
    // Points with y downward from the top edge.
    coregraphics::CGContextTranslateCTM(context.get(), 0, height);
    // For 10 by 20 points at scale 2 the bitmap is 20 by 40 pixels: y = 0 maps to 40 and y = 20 to
    // 0.
    coregraphics::CGContextScaleCTM(context.get(), scale, -scale);
  }
  coregraphics::CGContext* raw = context.get();
  Stack().push_back(Entry{raw, std::move(context), true, scale});
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  if (Stack().empty() || !Stack().back().image || !Stack().back().context) return nullptr;
  return UIImage::imageWithCGImage(coregraphics::CGBitmapContextCreateImage(Stack().back().context),
                                   Stack().back().scale);
}

void UIGraphicsEndImageContext() {
  if (!Stack().empty() && Stack().back().image) Stack().pop_back();
}

}  // namespace uikit
