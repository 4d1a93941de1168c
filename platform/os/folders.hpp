#pragma once
// Where the suite keeps things on this machine: per-user runtime objects (locks, shared memory
// companions, sockets) live in a folder that only the user can enter. The settings folder is
// the settings library's (qm::profile::QMINI_GETQMFOLDER).

#include <string>

namespace qm::os {

// $XDG_RUNTIME_DIR/quillmark, or /tmp/quillmark-<uid> when XDG_RUNTIME_DIR is unset; created
// with mode 0700 when missing. A folder that exists but belongs to someone else, is a link or
// lets others in is refused (empty result, last error set): another user must not be able to
// plant or read our locks.
std::string runtimeFolder();

// The user's own data folder, where the private and data shelves of a system install lie:
// $XDG_DATA_HOME/quillmark, or ~/.local/share/quillmark when XDG_DATA_HOME is unset or not
// absolute. Not made here; empty when no home folder is known.
std::string userDataFolder();

// The user's cache folder for the suite: $XDG_CACHE_HOME/quillmark, or ~/.cache/quillmark when
// XDG_CACHE_HOME is unset or not absolute. What lies there can be made again. Not made here;
// empty when no home folder is known.
std::string userCacheFolder();

// The full path of the running program (/proc/self/exe); empty when it cannot be read.
std::string programPath();

// The current folder, no trailing separator; empty when it cannot be read.
std::string currentFolder();

// folder + "/" + name, without doubling a separator at the join.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace qm::os
