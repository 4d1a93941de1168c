#pragma once
// Every way a data file of the suite can be wrong, made from the bytes of a sound copy, with
// the words that a program's message puts after the file's name: one table for the tests of
// every data file.
//   for (const BrokenDataFile& b : brokenDataFiles(readFile(sound), "COU")) {
//       b.make(path);  ...  EXPECT_TRUE(fault.starts_with(b.fault));
//   }

#include <functional>
#include <string>
#include <vector>

namespace qm::testkit {

struct BrokenDataFile {
    std::string name;
    std::function<void(const std::string& path)> make;  // puts the broken file at path
    std::string fault;                                  // what the message says, or its start
};

// Missing, empty, cut short, random bytes, a folder, a FIFO, a link to /dev/zero, a flipped
// bit, grown (to 2 GB, and by a page) and, when a table is named, that table dropped. `sound` is a
// whole file of more than two pages, as its builder made it.
std::vector<BrokenDataFile> brokenDataFiles(const std::string& sound, const std::string& table);

}  // namespace qm::testkit
