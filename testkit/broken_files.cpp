/*
 * Builds a list of named recipes, each pairing a way to put a broken file at a path with the
 * message text expected for it. Altered contents are prepared up front from the sound bytes, but
 * the disk is untouched until a caller runs an entry's make. The path should be free beforehand,
 * since the missing case leaves it as it is.
 */
#include "testkit/broken_files.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "testkit/files.hpp"

namespace qm::testkit {

std::vector<BrokenDataFile> brokenDataFiles(const std::string& sound, const std::string& table) {
    // The returned function owns its bytes, so it stays usable after this call ends.
    const auto bytes = [](std::string b) {
        return [b = std::move(b)](const std::string& path) { writeFile(path, b); };
    };
    std::string random(8192, '\0');
    for (size_t i = 0; i < random.size(); ++i) {
        // Fixed arithmetic gives the same bytes on every run: index 1 gives 0xEF.
        random[i] = static_cast<char>((i * 2654435761u) >> 11);
    }
    std::string flipped = sound;
    // The length stays the same, so a size check alone cannot notice this. For 12288 bytes the
    // index is 6151.
    flipped[flipped.size() / 2 + 7] = static_cast<char>(flipped[flipped.size() / 2 + 7] ^ 0x10);
    std::vector<BrokenDataFile> out = {
        {"missing", [](const std::string&) {}, "is missing"},
        {"empty", bytes(""), "is empty"},
        {"cut short", bytes(sound.substr(0, sound.size() - 4096)), "is cut short"},
        {"random bytes", bytes(random), "is empty, cut short or no data file of the suite"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "is a folder"},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "is not a regular file"},
        {"a link to dev zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "is not a regular file"},
        {"a flipped bit", bytes(flipped),
         "is damaged: its content differs from what its builder made"},
        // Sparse: the grown file takes no room on the disk, only a reader that reads it whole.
        {"grown to 2 GB",
         [bytes, sound](const std::string& p) {
             bytes(sound)(p);
             std::filesystem::resize_file(p, std::uintmax_t{2} << 30);
         },
         "is larger than its builder made it"},
        {"a page more", bytes(sound + std::string(4096, '\0')),
         "is larger than its builder made it"},
    };
    if (!table.empty()) {
        out.push_back({"its table " + table + " dropped",
                       [sound, table](const std::string& p) {
                           // The table is removed from the file in place, so the sound copy must
                           // exist first.
                           writeFile(p, sound);
                           tps::removeTable(tps::makeAddress(p, table));
                       },
                       "lacks its table " + table});
    }
    return out;
}

}  // namespace qm::testkit
