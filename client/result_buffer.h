// Result buffers: texts the library allocates for a caller, who gives them
// back with FreeBuffer.
#ifndef CLIENT_RESULT_BUFFER_H_
#define CLIENT_RESULT_BUFFER_H_

#include <cstddef>
#include <string>

namespace melvane {

// A new zero-terminated copy of text, exactly text.size() + 1 bytes.
char* NewResultBuffer(const std::string& text);

// A new buffer with room for length bytes and their terminator, for a caller
// that fills it from pieces.
char* AllocateResultBuffer(std::size_t length);

// Releases a buffer from NewResultBuffer; null is allowed.
void ReleaseResultBuffer(char* buffer);

}  // namespace melvane

#endif  // CLIENT_RESULT_BUFFER_H_
