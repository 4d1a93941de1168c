#pragma once
// INI settings files: "[Section]" lines followed by "Key=Value" lines, read and written the
// way the Windows profile calls do: sections and keys are found ignoring case and the blanks
// around them; the first of two equal sections or keys counts; ';' and '#' lines are remarks;
// lines may end in LF or CR LF.
//
// Values come back exactly as they were written, leading and trailing blanks included: a value
// with blanks at either end (or one that is itself wrapped in double quotes) is stored inside
// one pair of double quotes, which reading takes off again.
//
// A write replaces the whole file atomically (a temporary file in the same folder, flushed to
// disk, then renamed over the old one), so a reader never sees half a file and a failed write
// leaves the old file as it was. A new file is created with mode 0600; an existing file keeps
// its mode. Writes to one folder are serialised, also between processes, so that no change is
// lost when two programs write the same file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/pending_file.hpp"

namespace qm::rt {

// The lines of one settings file, read and changed in memory; iniUpdate writes it back whole.
// Untouched lines are written back byte for byte.
class IniDocument {
  public:
    explicit IniDocument(std::string_view content = {});

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Stores value under key in section (as iniWrite does); false, with nothing changed, when
    // an INI line cannot hold them.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Takes the key's line out; false when the section or the key is not there.
    bool remove(std::string_view section, std::string_view key);
    // No line at all: a new or empty file.
    bool empty() const { return lines_.empty(); }
    std::string text() const;

  private:
    std::optional<size_t> findSection(std::string_view section) const;
    size_t sectionEnd(size_t header) const;
    std::optional<size_t> findKey(size_t header, std::string_view key) const;
    std::string withEnding(std::string line) const;

    std::vector<std::string> lines_;
    bool crlf_ = false;
    bool bom_ = false;
};

// The value of key in section of the file at path, or dflt when the file, the section or the
// key is missing (or the file cannot be read). Only a regular file of at most
// kLargestSettingsFile bytes is read, and opening it never waits; one that is there but cannot
// be read (a FIFO, a device, a folder, a larger file) is said once per program in a message
// box naming it (standard error without a window system), and its keys read as dflt.
std::string iniRead(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view dflt = {});

// Stores value under key in section, creating the file, the section or the key when missing.
// False when nothing was stored: the file or its folder cannot be written, or the section,
// key or value cannot be held by an INI line (a blank section or key, a line break anywhere,
// '=' in a key, ']' in a section, a key that would read as a section or a remark). The new
// file is flushed to disk before it replaces the old one unless flush says Later (see Flush).
bool iniWrite(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value, Flush flush = Flush::ToDisk);

// Changes several settings of one file in one replacement: the file as it is now (or, with
// fresh, no settings at all) goes to change(), and what change() left is written back whole,
// under the same locks as iniWrite. False when change() answers false or the file cannot be
// read or replaced: the file is then as it was. A change that leaves the text as it stood
// writes nothing (iniWrite of the value already stored, too).
//   iniUpdate(path, [](IniDocument& ini) {
//       return ini.set("S", "A", "1") && ini.set("S", "B", "2");
//   });
bool iniUpdate(const std::string& path, const std::function<bool(IniDocument&)>& change,
               bool fresh = false, Flush flush = Flush::ToDisk);

// Takes the key out of its section (the Windows write with the value omitted); the rest of the
// file stays as it was. True also when there was no such key to take out; false when the file
// cannot be written or the section or key is not a valid name.
bool iniRemove(const std::string& path, std::string_view section, std::string_view key);

}  // namespace qm::rt
