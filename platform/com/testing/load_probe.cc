// A library that notes, in the file COM_LOAD_PROBE names, each time it is
// loaded and by which user: what a test needs to see whether any code of a
// library ran in a process.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void NoteLoad() {
  const char* path = getenv("COM_LOAD_PROBE");
  if (path == nullptr) return;
  FILE* note = fopen(path, "a");
  if (note == nullptr) return;
  fprintf(note, "loaded by %u\n", static_cast<unsigned>(getuid()));
  fclose(note);
}

}  // namespace
