// Result buffers: texts the library allocates for a caller, who gives them
// back with FreeBuffer.
#ifndef CLIENT_RESULT_BUFFER_H_
#define CLIENT_RESULT_BUFFER_H_

#include <string>

namespace melvane {

// A new zero-terminated copy of text, exactly text.size() + 1 bytes.
char* NewResultBuffer(const std::string& text);

// Releases a buffer from NewResultBuffer; null is allowed.
void ReleaseResultBuffer(char* buffer);

}  // namespace melvane

#endif  // CLIENT_RESULT_BUFFER_H_
