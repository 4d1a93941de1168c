#include "markupstore/src/block_writer.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/runtime/file_replace.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::markup {
namespace {

using testkit::readFile;
using testkit::TempFolder;
using testkit::writeFile;

// Each block is told apart from its neighbours, so a block lost, doubled or out of its place
// shows in the file.
std::string block(int n) {
    return std::string(64 * 1024 - 1, static_cast<char>('a' + n % 26)) + std::to_string(n % 10);
}

TEST(BlockWriter, ManyMoreBlocksThanMayWaitReachTheFileInTheirOrder) {
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    rt::FileReplacement file(out);
    std::string expected;
    {
        BlockWriter writer(file);
        for (int i = 0; i < 40; ++i) {
            std::string next = writer.spare();
            next.assign(block(i));
            expected += next;
            ASSERT_TRUE(writer.put(std::move(next)));
        }
        ASSERT_TRUE(writer.finish());
    }
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(out), expected);
}

TEST(BlockWriter, AFailedWriteRefusesTheBlocksAfterItAndLeavesTheOldFile) {
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    writeFile(out, "previous");
    const int rc = testkit::inChildWithFileLimit(256 * 1024, [&] {
        rt::FileReplacement file(out);
        BlockWriter writer(file);
        int given = 0;
        while (given < 40 && writer.put(block(given))) {
            ++given;
        }
        // The failure is told to put() once it is known, and always to finish().
        return given < 40 && !writer.finish() ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(out), "previous");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));
}

}  // namespace
}  // namespace qm::markup
