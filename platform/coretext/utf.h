// UTF-16 texts as the UTF-8 bytes Pango takes.
#ifndef PLATFORM_CORETEXT_UTF_H_
#define PLATFORM_CORETEXT_UTF_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace coretext {

// The UTF-8 form of `text`, an unpaired surrogate written as U+FFFD; when
// `offsets` is given, it receives the byte offset of every UTF-16 unit and,
// last, the length of the result.
std::string ToUtf8(std::u16string_view text, std::vector<size_t>* offsets = nullptr);

}  // namespace coretext

#endif  // PLATFORM_CORETEXT_UTF_H_
