// The base view of every key pad. When it is made it renders the two key
// backgrounds ("key_normal" and "key_fat_normal") once into off-screen
// layers, relative to the drawing context current at that moment (none
// outside a draw pass or image context: the layers are then empty and keys
// show their titles on a transparent ground). It draws single keys from
// those layers, with their titles, at the screen's pixel density, and gives
// each key's key code.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_I_KEYBOARD_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_I_KEYBOARD_VIEW_H_

#include <cstdint>
#include <string>

#include "platform/coregraphics/context.h"
#include "platform/coregraphics/layer.h"
#include "platform/uikit/color.h"
#include "platform/uikit/font.h"
#include "platform/uikit/view.h"

namespace tastra {

using coregraphics::CGContext;
using coregraphics::CGLayerRef;
using uikit::CGFloat;
using uikit::CGRect;
using uikit::CGSize;

class IKeyboardView : public uikit::UIView {
 public:
  explicit IKeyboardView(CGRect frame);

  // The main screen's pixels per point.
  static float scalFactor();
  // A new layer holding `layer` redrawn at the screen's pixel density, at
  // the normal (wide) key size; none when it cannot be made. `layer` may be
  // empty: the copy is then transparent.
  static CGLayerRef newNormalKeyOffLineLayer(const CGLayerRef& layer);
  static CGLayerRef newFatNormalKeyOffLineLayer(const CGLayerRef& layer);

  // Makes the two background layers.
  void drawOffLineLayers();
  // Draws the title into the layer, centred for a box of the rectangle's
  // size (its origin is not used), laid out at 20 points of the font's face
  // and measured at the font's own size.
  void drawTitleInLayer(const CGLayerRef& layer, const std::u16string& title,
                        const uikit::UIFont& font, const uikit::UIColor& titleColor, CGRect rect);
  // Draws a normal (wide) key with its title in white into the context at
  // the rectangle and returns its key code; `index` is not used.
  int64_t innerDrawLineItem(const std::u16string& title, int64_t index, CGContext* context,
                            CGRect rect);
  int64_t innerFatDrawLineItem(const std::u16string& title, int64_t index, CGContext* context,
                               CGRect rect);

  const CGLayerRef& normalKeyLayer() const { return normalKeyLayer_; }
  void setNormalKeyLayer(CGLayerRef layer) { normalKeyLayer_ = std::move(layer); }
  const CGLayerRef& fatNormalKeyLayer() const { return fatNormalKeyLayer_; }
  void setFatNormalKeyLayer(CGLayerRef layer) { fatNormalKeyLayer_ = std::move(layer); }

 private:
  // Draws the title in white, in the system font of `fontSize` points, into
  // `ground` (a key's ground at the screen's pixel density), and that into
  // the context at the rectangle.
  void DrawKey(const CGLayerRef& ground, const std::u16string& title, CGFloat fontSize,
               CGContext* context, CGRect rect);

  CGLayerRef normalKeyLayer_;
  CGLayerRef fatNormalKeyLayer_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_I_KEYBOARD_VIEW_H_
