#pragma once
// Whole-file input and output with the guarantees the suite's files need: a read loops until
// the whole file is in, and a file is replaced atomically (a pending file in the same folder,
// flushed to disk, renamed over the old one; a short write is a failure and leaves the old
// file untouched and no temporary file behind, and so does a writer that is killed).

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/pending_file.hpp"

namespace qm::rt {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into out. Missing when there is no such file.
ReadResult readWholeFile(const std::string& path, std::string& out);

// Replaces (or creates) the file at path with content. A new file gets newFileMode; an
// existing file keeps its mode. A path that is a symbolic link replaces the file it points to.
bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode = 0600);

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
    // Flushes, closes and renames over the target; false (and nothing replaced) on any failure.
    bool commit();

  private:
    std::optional<PendingFile> file_;
};

}  // namespace qm::rt
