#pragma once
// Whole-file input and output with the guarantees the suite's files need: a read loops until
// the whole file is in and takes only regular files of a bounded size, and a file is replaced
// atomically (a pending file in the same folder, flushed to disk, renamed over the old one; a short
// write is a failure and leaves the old file untouched and no temporary file behind, and so does a
// writer that is killed).

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/fd.hpp"
#include "platform/runtime/pending_file.hpp"

namespace qm::rt {

enum class ReadResult { Ok, Missing, Failed };

// The most a settings file may hold: some thousand times what any of them needs, so that a
// file that is none (a log copied over it) is refused before it holds the program up.
inline constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;
// The most any file read whole may hold (a zone chart source, an exceptions file are a few
// megabytes).
inline constexpr std::size_t kLargestWholeFile = std::size_t{64} << 20;

// A file opened for reading only when it is a regular file. The open never waits (a FIFO under
// the name would wait for a writer; O_NONBLOCK) and never takes a terminal (O_NOCTTY); what is
// not a regular file (a FIFO, a device, a folder) is closed again before anything is read.
//   ReadableFile f(path);
//   if (f.state() == ReadableFile::State::Open) { ... ::pread(f.fd(), ...) ... }
class ReadableFile {
  public:
    enum class State { Open, Missing, NotRegular, Failed };

    explicit ReadableFile(std::string path);

    State state() const { return state_; }
    // What keeps the file from being read, in words that follow its name ("is missing", "is
    // not a regular file", "is a folder", "is larger than 1048576 bytes"); empty while it is
    // open and read.
    const std::string& fault() const { return fault_; }
    // The errno of an open or status that failed (Missing, Failed); 0 otherwise.
    int error() const { return error_; }
    int fd() const { return fd_.get(); }
    // The size the file had when it was opened.
    off_t size() const { return size_; }
    // The file from its start to its end into out, whatever its size said (a file of /proc
    // says 0). Failed, with out empty and fault() saying why, when it is not open, holds more
    // than limit bytes or a read fails.
    ReadResult readAll(std::string& out, std::size_t limit);

  private:
    std::string path_;
    Fd fd_;
    State state_ = State::Failed;
    std::string fault_;
    int error_ = 0;
    off_t size_ = 0;
};

// Reads the whole regular file into out (see ReadableFile). Missing when there is no such file;
// Failed for anything else that is not a regular file of at most limit bytes, or a failed read,
// with what was wrong in *fault when given (ReadableFile::fault()).
ReadResult readWholeFile(const std::string& path, std::string& out,
                         std::size_t limit = kLargestWholeFile, std::string* fault = nullptr);

// Makes a folder and every missing folder above it with mode (as the umask lets it); a folder
// that is there is left as it is. True when the folder is there afterwards.
bool makeFolders(const std::string& path, mode_t mode = 0700);

// The mode of a new file that a user names (a document saved where the user chose): read and
// write for everyone less the process's umask, as any program's new file gets. The suite's own
// files keep the modes they are given (0600).
mode_t userFileMode();

// Why a folder cannot take files, in words that follow its name; empty when it can:
// "is not a folder", "cannot be used: No such file or directory, and it cannot be made in
// /home/pat: Read-only file system", "may not be written: Permission denied".
std::string folderFault(const std::string& folder);

// Replaces (or creates) the file at path with content. A new file gets newFileMode; an
// existing file keeps its mode. A path that is a symbolic link replaces the file it points to.
bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode = 0600,
                 Flush flush = Flush::ToDisk);

// The same replacement written piece by piece: the bytes go to a temporary file in the target's
// folder, and only commit() puts them in place. Without a commit (or after a failed write) the
// temporary file is removed and the old file stays as it was.
//   rt::FileReplacement out(path);
//   bool ok = out.ready() && out.write(a) && out.write(b) && out.commit();
class FileReplacement {
  public:
    explicit FileReplacement(const std::string& path, mode_t newFileMode = 0600);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the temporary file could not be made (no folder, no right to write there, a
    // target that is no regular file).
    bool ready() const;
    // False once a write has failed; later writes then fail too and write nothing.
    bool write(std::string_view data);
    // Flushes (unless asked for later: see Flush), closes and renames over the target; false
    // (and nothing replaced) on any failure.
    bool commit(Flush flush = Flush::ToDisk);

  private:
    std::optional<PendingFile> file_;
};

}  // namespace qm::rt
