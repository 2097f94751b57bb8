// The keyboard container: the one view the bridge places at the bottom of
// the key window. It makes and owns the nine key pads, shows one at a time
// above its background and top strip, keeps the order in which pads were
// shown, and takes every key code the pads hand it: a character goes into
// its input buffer, a control code deletes, switches pads or finishes. It
// reports through the default notification center, or, when a host app gave
// it a text field, by writing into that field. Main thread only.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_VIEW_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/i_keyboard_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/input_buffer.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboad_stack.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboard_container.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_symbols_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_numbers_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_symbols_view.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/view.h"

namespace tastra {

// Posted with the container as the object when no text field is set: after a
// character entry was added, or delete was pressed without the clear flag;
// and when done was pressed.
inline const std::u16string qelKeyboardDidChangeCharactersNotification =
    u"qelKeyboardDidChangeCharactersNotification";
inline const std::u16string qelKeyboardWillHideNotification = u"qelKeyboardWillHideNotification";

class SKeyboardView : public uikit::UIView, public IKeyboardContainer {
 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  // The container with all its pads for the frame (see the .cc file for the
  // layout); its pads refer back to it, hence a shared container.
  static std::shared_ptr<SKeyboardView> initWithFrame(CGRect frame);
  // Unregisters from the default notification center.
  ~SKeyboardView() override;

  // Records the show type and shows its pad: 1 the shuffled digits, 2 the
  // symbols in number mode, 3 to 5 the fixed digits with ".", "X" and the
  // change key, 6 to 8 the new-login digits, letters and symbols; 0 and
  // every other value the letters. Each call pushes one history entry.
  void setShowType(int32_t showType);
  int32_t showType() const { return showType_; }
  // Removes every key pad from the container; the background stays.
  void removeOtherKeyBordView();

  // The central dispatch of every key code.
  void keyboardKeyPressed(int64_t keyCode) override;

  // Ends shift mode of the standard letter pad.
  void unShift();
  // True first empties the input buffer.
  void setIsShowing(bool isShowing);
  bool isShowing() const { return isShowing_; }
  // Swaps two views of `parent` in an animation block "showSKeyboard".
  static void showView(const std::shared_ptr<uikit::UIView>& show,
                       const std::shared_ptr<uikit::UIView>& toDisappear, uikit::UIView* parent);
  // Does nothing.
  void appendCharacterUsingIndex(int64_t index);

  // The input buffer with its operations (arrayBuffer, bNeedEncrypt,
  // textMaxLength, plainTextWithArrayBuffer, ...).
  InputBuffer& inputBuffer() { return inputBuffer_; }
  const InputBuffer& inputBuffer() const { return inputBuffer_; }

  bool bClearBufferWhileDeleting() const { return bClearBufferWhileDeleting_; }
  void setBClearBufferWhileDeleting(bool value) { bClearBufferWhileDeleting_ = value; }
  // A host app's field that mirrors the input; none on the web path.
  const std::shared_ptr<uikit::UITextField>& relativeTfd() const { return relativeTfd_; }
  void setRelativeTfd(std::shared_ptr<uikit::UITextField> field) {
    relativeTfd_ = std::move(field);
  }
  const std::shared_ptr<KeyboadStack>& keyboardStack() const { return keyboardStack_; }
  void setKeyboardStack(std::shared_ptr<KeyboadStack> stack) { keyboardStack_ = std::move(stack); }

  const std::shared_ptr<SKeyboardCharacterView>& charactersView() const { return charactersView_; }
  const std::shared_ptr<SKeyboardNumbersView>& numbersView() const { return numbersView_; }
  const std::shared_ptr<SKeyboardSymbolsView>& symbolsView() const { return symbolsView_; }
  const std::shared_ptr<PKeyboardNumbersView>& numbersViewWithMoney() const {
    return numbersViewWithMoney_;
  }
  const std::shared_ptr<PKeyboardNumbersView>& numbersViewWithIdentity() const {
    return numbersViewWithIdentity_;
  }
  const std::shared_ptr<PKeyboardNumbersView>& numbersViewWithAccount() const {
    return numbersViewWithAccount_;
  }
  const std::shared_ptr<PKeyboardCharactersView>& charactersViewWithNewLogin() const {
    return charactersViewWithNewLogin_;
  }
  const std::shared_ptr<PKeyboardNumbersView>& numbersViewWithNewLogin() const {
    return numbersViewWithNewLogin_;
  }
  const std::shared_ptr<PKeyboardSymbolsView>& symbolsViewWithNewLogin() const {
    return symbolsViewWithNewLogin_;
  }

  // The top strip's height: 45 points on the largest phones, else 36.
  static CGFloat StripHeight();

  // Use initWithFrame.
  SKeyboardView(Key, CGRect frame);

 private:
  void MakePads();
  void MakeBackground();
  std::shared_ptr<IKeyboardView> PadOfShowType(int32_t showType) const;
  void Delete();
  // Shows `pad` in place of the history's top pad, unless it shows
  // already; `beforeShowing` prepares it.
  void SwitchTo(const std::shared_ptr<IKeyboardView>& pad,
                const std::function<void()>& beforeShowing = nullptr);
  void Back();
  void TypeCharacter(int64_t keyCode);
  void Post(const std::u16string& name);

  std::shared_ptr<uikit::UITextField> relativeTfd_;
  std::shared_ptr<SKeyboardCharacterView> charactersView_;
  std::shared_ptr<SKeyboardNumbersView> numbersView_;
  std::shared_ptr<SKeyboardSymbolsView> symbolsView_;
  InputBuffer inputBuffer_;
  std::shared_ptr<KeyboadStack> keyboardStack_;
  int32_t showType_ = 0;
  bool isShowing_ = false;
  bool bClearBufferWhileDeleting_ = false;
  std::shared_ptr<PKeyboardNumbersView> numbersViewWithMoney_;
  std::shared_ptr<PKeyboardNumbersView> numbersViewWithIdentity_;
  std::shared_ptr<PKeyboardNumbersView> numbersViewWithAccount_;
  std::shared_ptr<PKeyboardCharactersView> charactersViewWithNewLogin_;
  std::shared_ptr<PKeyboardNumbersView> numbersViewWithNewLogin_;
  std::shared_ptr<PKeyboardSymbolsView> symbolsViewWithNewLogin_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_VIEW_H_
