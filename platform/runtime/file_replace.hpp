#pragma once
// Whole-file input and output with the guarantees the suite's files need: a read loops until
// the whole file is in, and a file is replaced atomically (a temporary file in the same
// folder, flushed to disk, renamed over the old one; a short write is a failure and leaves the
// old file untouched and no temporary file behind).

#include <sys/types.h>
#include <string>
#include <string_view>

namespace qm::rt {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into out. Missing when there is no such file.
ReadResult readWholeFile(const std::string& path, std::string& out);

// Replaces (or creates) the file at path with content. A new file gets newFileMode; an
// existing file keeps its mode. A path that is a symbolic link replaces the file it points to.
bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode = 0600);

}  // namespace qm::rt
