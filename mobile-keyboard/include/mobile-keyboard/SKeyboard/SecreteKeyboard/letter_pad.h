// What the two letter pads share, all but a few keys: the QWERTY rows of
// letters drawn by the pad itself, in capitals while shift mode is on, the
// shift and delete keys beside the third row and the space key between two
// pad keys in the fourth. Each draw pass makes the buttons anew and records
// every letter key's rectangle with the code of its small letter; a touch
// on a letter delivers that code, or the capital's (26 more) in shift mode.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_LETTER_PAD_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_LETTER_PAD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/control_keys.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/drawn_key_pad.h"
#include "platform/uikit/button.h"

namespace tastra {

// Rectangles by their top edge, then their left edge, then their size: the
// keys row by row from the left.
struct RectOrder {
  bool operator()(const CGRect& a, const CGRect& b) const;
};

// Key rectangle -> code of the key's small letter.
using RectToTag = std::map<CGRect, int64_t, RectOrder>;

class LetterPad : public DrawnKeyPad {
 public:
  // The draw pass: removes every subview, empties the map, lays out and
  // draws the rows, and drops the accessibility elements.
  void drawRect(CGRect rect) override;
  // Lays out and draws one row: 1 to 4, and 0 on a pad with a top strip;
  // any other number does nothing.
  void createRowKeys(int64_t row);
  // Shift turns shift mode on or off; every other button's tag goes to the
  // container.
  void keyPressed(uikit::UIButton* sender);
  // Ends shift mode.
  void unShift();

  // The letter key at the point: its small letter's code, 26 more in shift
  // mode; 0 for none.
  int64_t retriveTagByPoint(uikit::CGPoint point, CGRect* rect) override;
  // The preview of a letter (codes 10 to 62); "q" and "p" at the ends of
  // the first row stand towards the middle.
  void keyDown(int64_t tag, CGRect rect) override;
  // Codes 10 to 62 go to the container; others are dropped.
  void layerKeyPressed(int64_t tag) override;

  // Setting the mode changes nothing until the next draw pass.
  bool isInShiftMode() const { return isInShiftMode_; }
  void setIsInShiftMode(bool shift) { isInShiftMode_ = shift; }
  const RectToTag& rectToTag() const { return rectToTag_; }
  void setRectToTag(RectToTag map) { rectToTag_ = std::move(map); }
  // The shift key of the latest draw pass.
  const std::shared_ptr<uikit::UIButton>& shiftBtn() const { return shiftBtn_; }
  void setShiftBtn(std::shared_ptr<uikit::UIButton> button) { shiftBtn_ = std::move(button); }

 protected:
  explicit LetterPad(CGRect frame);

  // Whether the pad covers the keyboard's top strip, with its done key
  // there, and lays its rows out that much lower.
  virtual bool hasTopStrip() const = 0;
  // The keys at the left and right of the space key.
  virtual ControlKeyLook leftOfSpace() const = 0;
  virtual ControlKeyLook rightOfSpace() const = 0;

  std::vector<DrawnKey> drawnKeys() override;

 private:
  // Adds a button with the pad as its target.
  std::shared_ptr<uikit::UIButton> AddKey(const ControlKeyLook& look, CGRect frame);

  bool isInShiftMode_ = false;
  RectToTag rectToTag_;
  std::shared_ptr<uikit::UIButton> shiftBtn_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_LETTER_PAD_H_
