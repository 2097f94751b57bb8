/*
 * Replaces part of a string's text after pulling the range inside it: in a text of 5 units,
 * location 3 with length 9 becomes location 3 with length 2.
 */
#include "platform/coretext/attributed_string.h"

#include <algorithm>

namespace coretext {

void CFAttributedStringReplaceString(CFAttributedString* s, CFRange range,
                                     const std::u16string& text) {
  std::u16string* string = s->mutableString();
  const auto size = static_cast<int64_t>(string->size());
  const int64_t location = std::clamp<int64_t>(range.location, 0, size);
  const int64_t length = std::clamp<int64_t>(range.length, 0, size - location);
  string->replace(static_cast<size_t>(location), static_cast<size_t>(length), text);
}

}  // namespace coretext
