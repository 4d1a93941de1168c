#pragma once
// A new file that nobody sees until it is published over its target in one rename, so that a
// writer killed halfway leaves neither a partial file nor a temporary file behind.
//
// Where the file system allows it the file has no name at all while it is written (O_TMPFILE);
// publish() gives it a hidden name beside the target and renames that over the target at once.
// Elsewhere it is a hidden ".name.XXXXXX" beside the target from the start. Either way the
// file is locked (flock) while its writer lives, so that a later writer of the same target can
// tell the temporary files of dead writers from live ones and remove them: those of our own
// name pattern, owned by us, unlocked, and holding bytes or untouched for a minute.
//
//   rt::PendingFile out(path, 0644);
//   bool ok = out.ready() && out.write(bytes) && out.publish();

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qm::rt {

// How a published file reaches the disk: flushed before it is renamed into place (and its
// folder after), or left to the system's own write-back. Later is for a file whose content
// counts only while the programs run (a window's handle that the next start reads): a crash
// loses nothing that counts, and the writer does not wait for the disk. Either way the file
// is replaced whole, in one rename.
enum class Flush { ToDisk, Later };

class PendingFile {
  public:
    enum class Naming { UnnamedIfPossible, Named };

    // A new file for target, in the target's folder, with exactly the given mode. Named makes
    // it a named temporary file even where an unnamed one could be made (for file systems
    // known to refuse them, and for tests of the clean-up).
    PendingFile(std::string target, mode_t mode, Naming naming = Naming::UnnamedIfPossible);
    // A file never published is removed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the file could not be made, after a failed write and after publish().
    bool ready() const { return fd_ >= 0; }
    // Whether the file is written without a name (until it is published).
    bool unnamed() const { return unnamed_; }
    // The errno of the first failure, 0 when there was none.
    int error() const { return error_; }

    // False once a write has failed; the file is then dropped and later writes fail too.
    bool write(std::string_view data);
    // Flushes the file to disk (unless asked for later) and renames it over the target; false,
    // and the target as it was, on any failure.
    bool publish(Flush flush = Flush::ToDisk);

    // The pattern of the temporary names beside a target: ".name." and six characters.
    static bool isTemporaryName(std::string_view entry, std::string_view targetName);

  private:
    bool fail();
    void drop();

    std::string target_;
    std::string temp_;  // the name beside the target once it has one
    int fd_ = -1;
    bool unnamed_ = false;
    int error_ = 0;
};

// Removes the temporary files of writers of target that died before they published: names of
// the pattern above in the target's folder, regular files owned by this user, not locked by a
// live writer, and holding bytes (a writer writes only under its lock) or not changed for at
// least minAgeSeconds. Returns how many it removed. Every
// new PendingFile does this for its target first.
int removeStaleTemporaries(const std::string& target, int minAgeSeconds = 60);

}  // namespace qm::rt
