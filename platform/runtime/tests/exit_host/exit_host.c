// A host program that loads one library of the suite, makes at most one call of it and ends at
// once, returning from main while the library's start at load may still be under way:
//
//   qm_exit_host LIBRARY [CALL]
//
// CALL is an export of no arguments (its result, if any, unused). Exit code 0: the library
// loaded, the call was made, the process ended cleanly and no exit-time destructor was made
// late. Late is on a thread other than the one that loaded the library, or after dlopen has
// returned: exit destroys such an object before the library's unload guard, which waits for
// the start, has run, so a start still running then would use it after it has gone. Each late
// one is named on standard error. Exit code 2: the library or the call was not found; 3: late
// exit-time destructors.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __dso_handle;

static pthread_t loader;
static atomic_int watching;  // main has begun: what the program was linked with has started
static atomic_int loaded;    // dlopen has returned
static atomic_int late;

static void tellLate(void (*fn)(void*)) {
    Dl_info info;
    char line[512];
    int n;
    if (dladdr((void*)fn, &info) != 0 && info.dli_fname != NULL) {
        n = snprintf(line, sizeof line, "late exit-time destructor: %s+0x%lx (%s)\n",
                     info.dli_fname, (unsigned long)((char*)fn - (char*)info.dli_fbase),
                     info.dli_sname != NULL ? info.dli_sname : "?");
    } else {
        n = snprintf(line, sizeof line, "late exit-time destructor: %p\n", (void*)fn);
    }
    if (n > 0) {
        (void)!write(2, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    }
}

// Every exit-time destructor of the process passes here on its way to the C library's own.
int __cxa_atexit(void (*fn)(void*), void* arg, void* dso) {
    int (*next)(void (*)(void*), void*, void*) = NULL;
    *(void**)&next = dlsym(RTLD_NEXT, "__cxa_atexit");
    if (dso != &__dso_handle && atomic_load(&watching) != 0 &&
        (atomic_load(&loaded) != 0 || !pthread_equal(pthread_self(), loader))) {
        atomic_fetch_add(&late, 1);
        tellLate(fn);
    }
    return next(fn, arg, dso);
}

// Registered before the library loads, so run after everything it registered.
static void lastAtExit(void) {
    if (atomic_load(&late) != 0) {
        _exit(3);
    }
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s LIBRARY [CALL]\n", argv[0]);
        return 2;
    }
    loader = pthread_self();
    atomic_store(&watching, 1);
    atexit(lastAtExit);
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    atomic_store(&loaded, 1);
    if (argc > 2) {
        void (*call)(void) = NULL;
        *(void**)&call = dlsym(lib, argv[2]);
        if (call == NULL) {
            fprintf(stderr, "%s: no such call\n", argv[2]);
            return 2;
        }
        call();
    }
    return 0;
}
