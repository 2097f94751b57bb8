#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"

#include <optional>
#include <vector>

#include "SKeyboard/Common/utility.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/coregraphics/path.h"
#include "platform/coretext/attributed_string.h"
#include "platform/coretext/framesetter.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/string_drawing.h"

namespace tastra {

namespace cg = coregraphics;
namespace ct = coretext;

namespace {

// Key sizes in points by device class, the iPhone 6 Plus class first.
CGSize NormalKeySize() {
  if (Utility::isIphone6Plus()) return CGSize{37, 47.5};
  if (Utility::isIphone6()) return CGSize{34, 44.5};
  return CGSize{28, 40};
}

CGSize FatKeySize() {
  if (Utility::isIphone6Plus()) return CGSize{47.5, 47.5};
  if (Utility::isIphone6()) return CGSize{44.5, 44.5};
  return CGSize{38, 40};
}

// Layers drawn before, kept so that a layer that would be drawn the same
// way again is made as a copy of their pixels, which are the very pixels
// the drawing gives: the key grounds drawn from one picture at one size (two
// for each pad, nine pads a keyboard) and a ground redrawn at the screen's
// pixel density (one for each drawn key on every draw pass). Each caller
// still gets a layer of its own. A handful of sizes is in use at a time;
// the oldest is let go beyond that.
constexpr size_t kKeptLayers = 8;

template <class Entry>
void Keep(std::vector<Entry>* kept, Entry entry) {
  if (kept->size() >= kKeptLayers) kept->erase(kept->begin());
  kept->push_back(std::move(entry));
}

// A layer of the key size relative to the context, holding the image
// upside down so that it stands upright once the layer is composited into
// a view's drawing.
CGLayerRef BackgroundLayer(CGContext* context, const std::u16string& name, CGSize size) {
  const std::shared_ptr<uikit::UIImage> image = uikit::UIImage::imageNamed(name);
  struct Drawn {
    std::shared_ptr<uikit::UIImage> image;  // pictures do not change
    CGSize size;
    CGLayerRef layer;
  };
  static std::vector<Drawn> drawn;
  for (const Drawn& d : drawn) {
    if (image && d.image == image && d.size == size) return cg::CGLayerCreateCopy(context, d.layer);
  }
  CGLayerRef layer = cg::CGLayerCreateWithContext(context, size);
  if (layer) {
    CGContext* own = cg::CGLayerGetContext(layer);
    cg::CGContextSaveGState(own);
    cg::CGContextTranslateCTM(own, 0, size.height);
    cg::CGContextScaleCTM(own, 1, -1);
    cg::CGContextDrawImage(own, uikit::CGRectMake(0, 0, size.width, size.height),
                           image ? image->CGImage() : nullptr);
    cg::CGContextRestoreGState(own);
    if (image) Keep(&drawn, Drawn{image, size, cg::CGLayerCreateCopy(context, layer)});
  }
  return layer;
}

// The layer drawn into a new one of `width` by `height` units, scaled so
// that it draws in points.
CGLayerRef CopyAtPixelDensity(const CGLayerRef& layer, CGFloat width, CGFloat height, float scale) {
  CGContext* context = uikit::UIGraphicsGetCurrentContext();
  struct Redrawn {
    CGLayerRef source;  // a copy of the layer's pixels when it was redrawn
    CGFloat width, height;
    float scale;
    CGLayerRef layer;
  };
  static std::vector<Redrawn> redrawn;
  for (const Redrawn& r : redrawn) {
    if (!layer || r.width != width || r.height != height || r.scale != scale) continue;
    if (!cg::CGLayerEqualPixels(r.source, layer)) continue;
    CGLayerRef copy = cg::CGLayerCreateCopy(context, r.layer);
    if (copy) cg::CGContextScaleCTM(cg::CGLayerGetContext(copy), scale, scale);
    return copy;
  }
  CGLayerRef copy = cg::CGLayerCreateWithContext(context, CGSize{width, height});
  if (!copy) return nullptr;
  CGContext* own = cg::CGLayerGetContext(copy);
  cg::CGContextScaleCTM(own, scale, scale);
  cg::CGContextDrawLayerAtPoint(own, uikit::CGPointMake(0, 0), layer);
  if (layer) {
    Keep(&redrawn, Redrawn{cg::CGLayerCreateCopy(context, layer), width, height, scale,
                           cg::CGLayerCreateCopy(context, copy)});
  }
  return copy;
}

}  // namespace

IKeyboardView::IKeyboardView(CGRect frame) : UIView(frame) {
  setClipsToBounds(false);
  drawOffLineLayers();
}

float IKeyboardView::scalFactor() {
  return static_cast<float>(uikit::UIScreen::mainScreen().scale());
}

CGLayerRef IKeyboardView::newNormalKeyOffLineLayer(const CGLayerRef& layer) {
  const float scale = scalFactor();
  const CGSize key = NormalKeySize();
  // The width is a product of floats, the height one of doubles.
  const float width = static_cast<float>(key.width) * scale;
  return CopyAtPixelDensity(layer, width, key.height * scale, scale);
}

CGLayerRef IKeyboardView::newFatNormalKeyOffLineLayer(const CGLayerRef& layer) {
  const float scale = scalFactor();
  const CGSize key = FatKeySize();
  return CopyAtPixelDensity(layer, key.width * scale, key.height * scale, scale);
}

void IKeyboardView::drawOffLineLayers() {
  CGContext* context = uikit::UIGraphicsGetCurrentContext();
  normalKeyLayer_ = BackgroundLayer(context, u"key_normal", NormalKeySize());
  fatNormalKeyLayer_ = BackgroundLayer(context, u"key_fat_normal", FatKeySize());
}

void IKeyboardView::drawTitleInLayer(const CGLayerRef& layer, const std::u16string& title,
                                     const uikit::UIFont& font, const uikit::UIColor& titleColor,
                                     CGRect rect) {
  const ct::CTFontRef engineFont = ct::CTFontCreateWithName(font.fontName(), 20);
  ct::CFAttributedString string = ct::CFAttributedStringCreateMutable();
  ct::CFAttributedStringReplaceString(&string, ct::CFRangeMake(0, 0), title);
  const ct::CFRange all = ct::CFRangeMake(0, static_cast<int64_t>(title.size()));
  ct::CFAttributedStringSetAttribute(&string, all, ct::kCTForegroundColorAttributeName,
                                     titleColor.CGColor());
  ct::CFAttributedStringSetAttribute(&string, all, ct::kCTFontAttributeName, engineFont);

  const CGSize size = uikit::UIStringDrawing::sizeWithFont(title, font);
  const CGFloat width = rect.size.width;
  const CGFloat height = rect.size.height;
  const CGFloat nudge = Utility::isIphone6Plus() ? -1 : 1;
  const cg::CGPathRef path = cg::CGPathCreateWithRect(uikit::CGRectMake(
      (width - size.width + nudge) / 2, (height - size.height + 2) / 2, size.width, size.height));
  const ct::CTFrameRef frame = ct::CTFramesetterCreateFrame(
      ct::CTFramesetterCreateWithAttributedString(string), ct::CFRangeMake(0, 0), path);

  CGContext* context = cg::CGLayerGetContext(layer);
  cg::CGContextSaveGState(context);
  cg::CGContextTranslateCTM(context, 0, height);
  cg::CGContextScaleCTM(context, 1, -1);
  ct::CTFrameDraw(frame, context);
  cg::CGContextRestoreGState(context);
}

void IKeyboardView::DrawKey(const CGLayerRef& ground, const std::u16string& title, CGFloat fontSize,
                            CGContext* context, CGRect rect) {
  drawTitleInLayer(ground, title, uikit::UIFont::systemFontOfSize(fontSize),
                   uikit::UIColor::whiteColor(), rect);
  cg::CGContextDrawLayerInRect(context, rect, ground);
}

int64_t IKeyboardView::innerDrawLineItem(const std::u16string& title, int64_t /*index*/,
                                         CGContext* context, CGRect rect) {
  DrawKey(newNormalKeyOffLineLayer(normalKeyLayer_), title, 20, context, rect);
  return GetIndexUsingString(foundation::LowercaseString(title));
}

int64_t IKeyboardView::innerFatDrawLineItem(const std::u16string& title, int64_t /*index*/,
                                            CGContext* context, CGRect rect) {
  DrawKey(newFatNormalKeyOffLineLayer(fatNormalKeyLayer_), title, 24, context, rect);
  // The first byte of the UTF-8 form; the terminating zero for the empty
  // text (and for a text without a UTF-8 form).
  const std::optional<std::string> utf8 = foundation::Utf8(foundation::LowercaseString(title));
  return GetIndexUsingChar(utf8 && !utf8->empty() ? (*utf8)[0] : '\0');
}

}  // namespace tastra
