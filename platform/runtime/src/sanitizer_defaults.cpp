// What LeakSanitizer is told of the system's libraries in the sanitizer build, compiled into
// every program and test program there (the sanitizer's runtime finds it among the program's
// exported symbols), so that a program started without the environment's sanitizer options, as
// another user or by a test with an environment of its own, is told it too. LSAN_OPTIONS from
// the environment still win. Only leaks whose every frame lies in a system library belong
// here: a leak with a frame of ours is a fault to fix, never to list.
// - libdbus-1: on a real X server Qt opens a D-Bus connection on its own D-Bus thread (QtDBus's
//   connection manager, for the desktop's accessibility and theme services). The connection's
//   read buffer, about 1 KB realloc'd inside _dbus_read, is still held by libdbus when the
//   process ends; Qt never closes that shared connection and nothing of ours sees it.
// - Qt WebEngine (Chromium) keeps about 4.5 KB for the process's life, made in its web
//   contents adapter and its threads, and by udev and fontconfig beneath it, that no frame of
//   ours allocates.
// Mesa's DRI driver (swrast_dri.so and the others), which the toolkit's OpenGL loads for the web
// engine, keeps 240 bytes it holds in its own statics, and Mesa's loader unloads the driver
// when the last screen that used it goes: the leak check at exit then found them held by
// nothing, in a module no longer mapped, which no suppression can name. The driver is kept
// mapped instead (dlclose below), where its statics still hold them.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle) {
    static const auto next = reinterpret_cast<int (*)(void*)>(::dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
        std::strstr(map->l_name, "_dri.so") != nullptr) {
        // Its own reference, which nothing closes, keeps it mapped.
        ::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return next(handle);
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n"
           "leak:libfontconfig.so\n";
}
#endif
