/*
 * Defines the notification names and key texts shared across the keyboard's code.
 */
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"

#include "SKeyboard/Common/build_settings.h"
#include "platform/foundation/string16.h"

namespace tastra {

const std::u16string TOVAKUICommandWillShowNotification = u"TOVAKUICommandWillShowNotification";
const std::u16string TOVAKUICommandPresentTypeKey = u"TOVAKUICommandPresentTypeKey";
const std::u16string kTOVAKKeyboardWillShowNotification = u"kTOVAKKeyboardWillShowNotification";
const std::u16string kSKeyboardViewHasInputNotification = u"kSKeyboardViewHasInputNotification";

// Neither identifier is const: code that reads one at call time sees a changed value.
std::u16string publicKeyIdentifier = u"vfowsl";
std::u16string rsaPublicKeyIdentifier = u"nghsbu7";

// Built at run time during static initialisation, so initialisers in other source files must not
// rely on it.
const std::u16string desKey = foundation::Literal(kDesKeyText);

}  // namespace tastra
