// What the two symbol pads do alike: they record the rectangle of every key
// they draw under the key's tag in an ordered multimap, find touched keys
// in it, and hand a key's code to the container with the offset of the
// standard pad's number mode taken off.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SYMBOL_PAD_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SYMBOL_PAD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/drawn_key_pad.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/inner_multimap.h"
#include "platform/foundation/range.h"

namespace tastra {

using foundation::NSRange;

class SymbolPad : public DrawnKeyPad {
 public:
  // The draw pass: a new map, the pad's rows, and the accessibility
  // elements dropped.
  void drawRect(CGRect rect) override;
  // Lays out and draws one row (any number the pad has no row of lays out
  // nothing), making each control key the first time; then writes the
  // ranges.
  virtual void createRowKeys(int64_t row) = 0;

  // The first recorded rectangle that holds the point is the key's; of the
  // tags recorded for that rectangle the pad chooses one.
  int64_t retriveTagByPoint(uikit::CGPoint point, CGRect* rect) override;
  // The rectangle of the first pair with the tag (its low 32 bits, signed);
  // the zero rectangle when there is none.
  CGRect retriveRectByTag(int64_t tag) const;
  // Tags above tagMagicNumber reach the container without it.
  void layerKeyPressed(int64_t tag) override;

  // (key tag, key rectangle) of every key drawn since the last draw pass
  // began; every draw pass starts a new map.
  const std::shared_ptr<InnerMultimap>& tagToRect() const { return tagToRect_; }
  void setTagToRect(std::shared_ptr<InnerMultimap> map) { tagToRect_ = std::move(map); }

  // Written by every layout call, the same in every mode; empty before the
  // first.
  NSRange noramlSymbolRange() const { return noramlSymbolRange_; }
  NSRange numberRange() const { return numberRange_; }
  NSRange symbolsInNumberRange() const { return symbolsInNumberRange_; }
  NSRange wideKeyRange() const { return wideKeyRange_; }

 protected:
  // Clear, with an empty map.
  explicit SymbolPad(CGRect frame);

  // Whether the pad covers the keyboard's top strip, with its done key in
  // row 0 there; else its rows are 1 to 4.
  virtual bool hasTopStrip() const = 0;

  // The tag of a rectangle recorded with the tags `keys` (at least one).
  virtual int64_t chooseKey(const std::vector<int64_t>& keys) const = 0;
  // The key's text, for assistive technologies.
  virtual std::u16string keyTitle(int64_t tag) = 0;
  std::vector<DrawnKey> drawnKeys() override;

  // Draws a normal (or wide) key titled `caption` into the current context
  // and records its rectangle under the tag.
  void drawKey(int64_t tag, const std::u16string& caption, int64_t index, CGRect rect, bool wide);
  void writeRanges();

 private:
  // The tag the hit test gives a recorded rectangle.
  int64_t TagOfRect(const CGRect& rect) const;

  std::shared_ptr<InnerMultimap> tagToRect_;
  NSRange noramlSymbolRange_;
  NSRange numberRange_;
  NSRange symbolsInNumberRange_;
  NSRange wideKeyRange_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SYMBOL_PAD_H_
