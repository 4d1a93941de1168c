// What AddressSanitizer is told of Chromium inside Qt WebEngine, for the test programs that show
// pages (linked as an object; the sanitizer's runtime finds it among the program's exported
// symbols; ASAN_OPTIONS from the environment still wins): it frees one of its own objects
// through a base of another size (in its web contents adapter's destructor, no frame of ours),
// so only the check of those sizes is off. What it keeps for the process's life is told to
// LeakSanitizer with the other system libraries (platform/runtime/src/sanitizer_defaults.cpp).
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif
