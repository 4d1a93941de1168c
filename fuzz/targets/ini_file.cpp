// An INI file read into a document: the document the library makes of it writes in a form it
// reads back the same.

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz/markup_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader reads files only; an unnamed file in memory keeps the run off the disk.
    static const int fd = ::memfd_create("ini", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    qm::markup::cXmlTool& tool = qm::fuzz::reusedTool();
    if (tool.LoadIniFile(path, "Settings")) {
        qm::fuzz::requireXmlRoundTrip(tool);
    }
    return 0;
}
