#pragma once
// What every shared library of the suite does the same way at start-up and shut-down: the
// host's error and settings objects with once-only INIT and KILL, and the start that runs when
// the library is loaded (with its stop at unload or process exit).
//
// A library keeps one LibraryHost and answers its INIT/KILL exports with it:
//
//   qm::rt::LibraryHost& host() { static qm::rt::LibraryHost h; return h; }
//   QM_EXPORT void SECTORGRID_INIT(void* error, void* settings) {
//       if (host().init(error, settings)) { /* the library's own first start-up */ }
//   }
//   QM_EXPORT void SECTORGRID_KILL(void) { if (host().kill()) { /* its own last words */ } }
//
// All members may be called from any thread.

#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace qm::rt {

class LibraryHost {
  public:
    // INIT: the first call keeps the objects that are not null (null keeps the library's own)
    // and gives true, so the caller runs its own start-up once; every later call does nothing
    // and gives false.
    bool init(void* errorObject, void* settingsObject);
    // KILL: true on the first call only.
    bool kill();
    // Library unload: the host's objects are forgotten (the once-only flags stay).
    void forgetObjects();

    // The host's objects; null while the library uses its own.
    void* errorObject() const;
    void* settingsObject() const;

  private:
    mutable std::mutex mutex_;
    void* error_ = nullptr;
    void* settings_ = nullptr;
    bool initDone_ = false;
    bool killDone_ = false;
};

// A library's start at load, run on a thread of its own while the host goes on starting. Its
// job ends only once the start has ended, whoever ran it (a call that came first may run it
// itself): then joining the thread is waiting for the start. The thread is joined at unload,
// and before the process forks: a child has no thread to wait for, and a start cut off there
// would hold every call of the child for good.
class StartThread {
  public:
    StartThread();
    ~StartThread();
    StartThread(const StartThread&) = delete;
    StartThread& operator=(const StartThread&) = delete;

    // The job on the thread, once an earlier one has ended; with no thread to be had, at once
    // on this one.
    void start(std::function<void()> job);
    // Waits for the job, if one runs. From any thread but the job's own.
    void join();

  private:
    std::mutex mutex_;
    std::thread thread_;
};

// "--help" or "--version" when an argument after the program's name asks for what the program
// says about itself (the first such argument), else empty. Such a program prints and ends
// before it does anything else, and no library starts in it.
std::string_view aboutRequest(int argc, const char* const* argv);

}  // namespace qm::rt

// QM_LIBRARY_LOAD(start, stop): `start()` runs when the shared library is loaded (before
// dlopen returns, or before the host's main), `stop()` when it is unloaded or the process
// ends, before the static objects that `start` made are destroyed. Use it once, in one source
// file of the shared library itself (not in a static library it links), with two functions
// of no arguments:
//
//   void startEngine() { Engine::instance().startAtLoad(); }
//   void stopEngine() { Engine::instance().shutdown(); }
//   QM_LIBRARY_LOAD(startEngine, stopEngine)
//
// Neither may depend on another library's static objects. A start that goes on on a thread
// (StartThread) is waited for by the stop, but exit destroys every static object made after
// the guard below before it runs the stop: whatever such a start makes or reaches is never
// destroyed (`static T* const t = new T;`), so a process that ends while it runs stays sound.
// In a program asked for --help or --version neither runs (the C library hands load-time
// starts the program's arguments), so that the program touches no file before it ends.
#define QM_LIBRARY_LOAD(start, stop)                                                 \
    namespace {                                                                      \
    struct QmLibraryUnloadGuard {                                                    \
        ~QmLibraryUnloadGuard() { (stop)(); }                                        \
    };                                                                               \
    __attribute__((constructor)) void qmLibraryLoad(int argc, char** argv, char**) { \
        if (!::qm::rt::aboutRequest(argc, argv).empty()) {                           \
            return;                                                                  \
        }                                                                            \
        (start)();                                                                   \
        /* Made after what start made on this thread, so destroyed before it. */     \
        static QmLibraryUnloadGuard guard;                                           \
    }                                                                                \
    }
