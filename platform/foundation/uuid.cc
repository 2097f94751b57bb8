/*
 * Makes a random UUID as upper-case text: 36 characters, with a 37th for the closing NUL.
 */
#include "platform/foundation/uuid.h"

#include <uuid/uuid.h>

#include "platform/foundation/string16.h"

namespace foundation {

std::u16string UUIDString() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return Literal(text);
}

}  // namespace foundation
