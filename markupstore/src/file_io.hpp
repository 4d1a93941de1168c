#pragma once
// cXmlFileIO: the library's access to files. Opened files are owned objects (closed when they
// go); a file that is written is a replacement that takes the old file's place only when it
// is closed complete, so a failed write never leaves a half-written document behind.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/files.hpp"
#include "platform/runtime/file_replace.hpp"

namespace qm::markup {

class cXmlFileIO {
  public:
    // True when the path (trailing blanks removed) names a file or folder.
    static bool FileExists(std::string_view path);
    // Size in bytes; 0 when there is no such file.
    static int64_t FileSize(std::string_view path);
    // Opens an existing file for reading, shared with nobody; invalid when that fails.
    static os::File OpenForRead(std::string_view path);
    // Reads up to n bytes; the count read, or -1 when the read fails.
    static int64_t ReadBlock(os::File& file, void* into, size_t n);
    // A new file for writing in place of any file of that name; null when it cannot be made.
    static std::unique_ptr<rt::FileReplacement> CreateNewFile(std::string_view path);
    static bool WriteBlock(rt::FileReplacement& file, std::string_view bytes);
    // The text without its trailing blanks, then CR LF when asked.
    static bool WriteLine(rt::FileReplacement& file, std::string_view text, bool addLineEnd);
    // Puts the written file in place; false when that fails.
    static bool CloseFile(std::unique_ptr<rt::FileReplacement>& file);
    // The system's last error code.
    static int32_t LastError();
};

}  // namespace qm::markup
