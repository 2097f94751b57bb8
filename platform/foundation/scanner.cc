/*
 * Cuts a text into pieces from location_ onwards: each scan passes over the characters to be
 * skipped, then takes the run up to the next character of the given set.
 */
#include "platform/foundation/scanner.h"

#include <utility>

namespace foundation {

Scanner::Scanner(std::u16string text) : text_(std::move(text)) {}

void Scanner::setCharactersToBeSkipped(std::u16string set) { skipped_ = std::move(set); }

size_t Scanner::SkippedFrom(size_t pos) const {
  while (pos < text_.size() && skipped_.find(text_[pos]) != std::u16string::npos) ++pos;
  return pos;
}

bool Scanner::scanUpToCharactersFromSet(const std::u16string& set, std::u16string* into) {
  const size_t start = SkippedFrom(location_);
  size_t end = start;
  while (end < text_.size() && set.find(text_[end]) == std::u16string::npos) ++end;
  // A failed scan changes neither location_ nor *into, even when it passed over skipped
  // characters.
  if (end == start) return false;
  location_ = end;
  if (into) *into = text_.substr(start, end - start);
  return true;
}

}  // namespace foundation
