#pragma once
// The settings library: QMINI:GET, QMINI:PUT and QMINI:GETQMFOLDER.
//
// The settings folder is $XDG_CONFIG_HOME/quillmark, or ~/.config/quillmark when
// XDG_CONFIG_HOME is unset, empty or not an absolute path; it is made (mode 0700) when missing.
//
// File names: an entry without a file uses QMProfile.ini in the settings folder. A file name
// without a folder (e.g. "QMKInstall.Ini") lies in the settings folder too. Backslashes count
// as folder separators, so a caller that appends "\TariffCore.ini" to the folder it was given
// names the file TariffCore.ini in that folder.
//
// The entry names section, key and file by field, so a call cannot mix them up:
//   QMINI_GET({.section = "Quillmark", .key = "Cabinet", .file = installIni});
//   QMINI_PUT({.section = "WindowCoordinates", .key = name, .file = ini}, "-8 40");

#include <string>
#include <string_view>

#include "platform/runtime/pending_file.hpp"

namespace qm::profile {

struct ProfileEntry {
    std::string_view section = {};
    std::string_view key = {};
    std::string_view file = {};  // empty: the library's own file
    // Flushed to disk before it is in place, unless the value counts only while the programs
    // run (see rt::Flush).
    rt::Flush flush = rt::Flush::ToDisk;
};

// The stored value, or dflt when the file, the section or the key is missing.
std::string QMINI_GET(const ProfileEntry& entry, std::string_view dflt = {});

// Stores value (trailing blanks kept), creating the file, the section and the key as needed.
// Callers may ignore the result; false says that nothing was stored.
bool QMINI_PUT(const ProfileEntry& entry, std::string_view value);
// QMINI:PUT with the value omitted: the key goes from its section; a missing one is no failure.
bool QMINI_REMOVE(const ProfileEntry& entry);

// The settings folder, without a trailing separator.
std::string QMINI_GETQMFOLDER();

// folder + "/" + name, whatever separators either side brings: ("/a/b/", "\\X.ini") and
// ("/a/b", "X.ini") both give "/a/b/X.ini". An empty folder gives the name alone.
std::string joinPath(std::string_view folder, std::string_view name);

// The full path a file argument names (see the file rules above).
std::string resolveFile(std::string_view file);

// The file used when an entry names none.
inline constexpr std::string_view kDefaultFileName = "QMProfile.ini";

}  // namespace qm::profile
