// Registration scripts: the keys and values a component writes into the
// store when it registers and removes when it unregisters.
//
//   HKCR
//   {
//     NAME = s 'TEXT'          a key with its default value ("= s ..." may be left out)
//     {
//       val NAME = s 'TEXT'    a named value
//       NAME { ... }           a subkey
//     }
//     NoRemove NAME { ... }    never removed by unregistration
//     ForceRemove NAME { ... } removed with everything below it before it is
//                              written, and removed whole by unregistration
//   }
//
// Words, braces and "=" are separated by blanks. Names are single words or
// quoted like texts; in a text '' stands for one quote. %NAME% in a name or text is replaced by the
// value given for NAME, and %% by %. Unregistration removes a plain key once its subkeys are gone,
// after removing the named values the script gives it.
#ifndef PLATFORM_COM_REGISTRAR_H_
#define PLATFORM_COM_REGISTRAR_H_

#include <map>
#include <string>
#include <string_view>

#include "platform/com/base.h"

namespace com {

// Runs script against the store, in one change: writes its keys when
// doRegister, else removes them. E_UNEXPECTED for a malformed script or an
// unknown replacement; the store is then left as it was.
HRESULT RunRegistrationScript(std::string_view script,
                              const std::map<std::string, std::string>& replacements,
                              bool doRegister);

}  // namespace com

#endif  // PLATFORM_COM_REGISTRAR_H_
