// Sanitizer defaults of a program that runs the browser engine in its own
// process. The engine (Qt WebEngine, with Chromium inside it) is not built
// for the sanitizers, and two of its habits would end every run:
// - It frees some objects through a base whose size differs from theirs
//   (sized delete). The check for that cannot be suppressed by library, so
//   it is off in these programs only; every other check of our code stays.
// - It, and fontconfig under it, keep allocations to the end of the process.
//   Leaks are suppressed by those libraries' names only, never our code's.
// Both can be overridden from ASAN_OPTIONS and LSAN_OPTIONS as usual.

extern "C" {

const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\n"
         "leak:libfontconfig.so\n";
}

}  // extern "C"
