#pragma once
// The holders of a named object: every process that uses the object keeps its companion file
// open with a shared lock on the file's first byte, so "does anyone else hold it" has an exact
// answer, and a holder that ends, even by a crash, drops its lock with its descriptor. Joining
// and leaving happen under an exclusive lock on the second byte (the guard), so the last holder
// to leave can remove what belongs to the name while no one can join it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/files.hpp"

namespace qm::os {

// Byte ranges of a companion file. The third and later bytes are the objects' own.
inline constexpr uint64_t kPresenceByte = 0;
inline constexpr uint64_t kGuardByte = 1;

// Whether the open file is the one now under the path (and not one removed since).
bool isFileAtPath(const File& f, const std::string& path);

// Opens the companion file (made when missing) and joins its holders. decide(file, first)
// runs while no other process can join or leave; first tells that no one else holds the
// name. Returning false gives up, with its last error kept: a first holder then removes the
// companion file again, so that a name that could not be made leaves nothing behind.
std::optional<File> joinHolders(const std::string& path, bool& first,
                                const std::function<bool(File& f, bool first)>& decide);

// Leaves the holders: when no one else holds the name, onLast runs and the companion file is
// removed, both before any other process can join. The file is closed.
void leaveHolders(File& f, const std::string& path, const std::function<void()>& onLast = {});

}  // namespace qm::os
