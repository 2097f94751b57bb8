// Leak reports to leave out in sanitizer builds of programs that lay text
// out: fontconfig keeps its configuration and font caches for the life of
// the process and never frees them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
