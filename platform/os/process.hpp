#pragma once
// Starting programs with an argument vector (never through a shell), waiting for them with a
// time limit, and opening a document or web address with the desktop's opener.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::os {

enum class WaitResult { Exited, TimedOut, Failed };

// A started child process. When the object goes before the child has been waited for, the
// child is reaped in the background, so that no zombie is left behind; it is never killed.
class Process {
  public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // argv[0] is the program: a path with a '/' is taken as it is, a bare name is looked for
    // in PATH. folder, when not empty, becomes the child's current folder. Empty optional
    // (last error set) when the program cannot be started.
    static std::optional<Process> start(const std::vector<std::string>& argv,
                                        const std::string& folder = {});

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !exited_; }

    // Waits until the child ends or the time is up; nullopt waits without limit.
    WaitResult wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The exit code once the child has ended (128 + signal number when a signal ended it).
    std::optional<int> exitCode() const;

  private:
    explicit Process(pid_t pid);
    void abandon();

    pid_t pid_ = -1;
    int pidFd_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// The login session of the process (the kernel's audit session id), so that the programs of
// one desktop session agree on it; -1 when it cannot be read or none is set.
int32_t sessionId();

// Opens a document or web address with the desktop's opener (xdg-open, the target as its
// one argument). True when the opener started and did not end at once with an error (it
// found no program for the target: no-association error); what the program it starts then
// does is its own affair. It waits for the opener's verdict up to two seconds. A refusal that
// names no error of its own leaves the no-association error.
bool openDocument(const std::string& target);

// Replaces the opener (tests, so that nothing really opens). An empty function restores the
// default. Returns the previous opener.
using DocumentOpener = std::function<bool(const std::string& target)>;
DocumentOpener setDocumentOpener(DocumentOpener opener);

}  // namespace qm::os
