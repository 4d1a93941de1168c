// What the sanitizers are told of Chromium inside Qt WebEngine, for the test programs that show
// pages (linked as an object; the sanitizer's runtime finds these among the program's exported
// symbols; ASAN_OPTIONS and LSAN_OPTIONS from the environment still win):
// - it frees one of its own objects through a base of another size (in its web contents
//   adapter's destructor, no frame of ours), so only the check of those sizes is off;
// - it keeps about 4.5 KB for the process's life, made in the web contents adapter and its
//   threads (and by udev and fontconfig beneath it), that no frame of ours allocates.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
// A program run without the sanitizer options of the environment (as another user, say) still
// writes nothing of the suppressions below to its standard error.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libudev.so\nleak:libfontconfig.so\n";
}
#endif
