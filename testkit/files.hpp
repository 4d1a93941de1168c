#pragma once
// Whole files for tests: written and read in binary, and their permission bits.
//   writeFile(dir.file("a.ini"), "[S]\nK=1\n");
//   EXPECT_EQ(fileMode(dir.file("a.ini")), 0600u);

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::testkit {

// Replaces the file's content with `text` (creating it).
void writeFile(const std::string& path, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// The file's bytes, or nullopt when it cannot be read.
std::optional<std::string> readFileIfAny(const std::string& path);
// The permission bits (07777) of a path; a failed stat is a test failure and gives 0.
mode_t fileMode(const std::string& path);
// The names of what a folder holds, sorted; none when it is not there.
std::vector<std::string> namesIn(const std::string& folder);

}  // namespace qm::testkit
