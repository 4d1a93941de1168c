// The INI form of a document replaces its file whole or not at all: a writer killed at any
// moment leaves the old file or the new one, and a write the disk cannot take fails and
// leaves the old file.
#include <gtest/gtest.h>

#include <string>

#include "markupstore/markupstore.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::testkit::readFile;
using qm::testkit::readFileIfAny;
using qm::testkit::writeFile;

constexpr int32_t kTool = 14;

// An INI text of `sections` sections of ten keys, whose values all carry `mark`.
std::string iniText(int sections, char mark) {
    std::string text;
    for (int s = 0; s < sections; ++s) {
        text += "[Section" + std::to_string(s) + "]\n";
        for (int k = 0; k < 10; ++k) {
            text += "Key" + std::to_string(k) + "=" + std::string(20, mark) + "\n";
        }
    }
    return text;
}

class IniOutput : public ::testing::Test {
  protected:
    // The document of the INI text in the tool's slot, and the file its INI form gives.
    std::string formOf(const std::string& text, const std::string& name) {
        writeFile(dir.file(name + ".src"), text);
        EXPECT_EQ(MARKUP_LOADFROMINIFILE(kTool, dir.file(name + ".src").c_str(), "Settings"), 1);
        EXPECT_EQ(MARKUP_OUTPUTTOINI(kTool, dir.file(name + ".ini").c_str(), 0), 1);
        return readFile(dir.file(name + ".ini"));
    }
    void TearDown() override { MARKUP_DISPOSETOOL(kTool); }

    qm::testkit::TempFolder dir;
    const std::string target = dir.file("out.ini");
};

TEST_F(IniOutput, AFullDiskFailsTheCallAndLeavesTheOldFile) {
    const std::string old = formOf(iniText(1, 'o'), "old");
    formOf(iniText(20, 'n'), "new");  // the slot holds the larger document
    writeFile(target, old);
    for (const uint8_t append : {0, 1}) {
        const int failed = qm::testkit::inChildWithFileLimit(512, [&] {
            return MARKUP_OUTPUTTOINI(kTool, target.c_str(), append) == 0 && MARKUP_LASTERRNO() != 0
                       ? 0
                       : 1;
        });
        EXPECT_EQ(failed, 0) << "the call answers 0 with an error, append " << +append;
        EXPECT_EQ(readFile(target), old) << "append " << +append;
    }
    for (const std::string& entry : dir.entries()) {
        EXPECT_FALSE(entry.starts_with(".out.ini")) << entry << ": a temporary file stayed";
    }
}

TEST_F(IniOutput, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    const std::string a = formOf(iniText(30, 'a'), "a");
    const std::string b = formOf(iniText(30, 'b'), "b");
    ASSERT_NE(a, b);
    MARKUP_DISPOSETOOL(kTool);
    for (int steps = 1; steps <= 12; ++steps) {
        int n = 0;
        ASSERT_TRUE(qm::testkit::killDuringSteps(
            [&] {
                const std::string source = dir.file(n++ % 2 == 0 ? "a.src" : "b.src");
                MARKUP_LOADFROMINIFILE(kTool, source.c_str(), "Settings");
                MARKUP_OUTPUTTOINI(kTool, target.c_str(), 0);
            },
            steps));
        const auto left = readFileIfAny(target);
        ASSERT_TRUE(left) << "after " << steps << " writes";
        EXPECT_TRUE(*left == a || *left == b) << "after " << steps << " writes:\n" << *left;
    }
}

TEST_F(IniOutput, WithoutAppendTheFileHoldsTheDocumentAloneAndWithItKeepsTheRest) {
    const std::string mine = formOf("[Main]\nName=Ann\n", "mine");
    writeFile(target, "; kept\n[Other]\nK=1\n[Main]\nName=Old\n");
    ASSERT_EQ(MARKUP_OUTPUTTOINI(kTool, target.c_str(), 1), 1);
    EXPECT_EQ(readFile(target), "; kept\n[Other]\nK=1\n[Main]\nName=Ann\n");
    ASSERT_EQ(MARKUP_OUTPUTTOINI(kTool, target.c_str(), 0), 1);
    EXPECT_EQ(readFile(target), mine);
    EXPECT_EQ(qm::testkit::fileMode(dir.file("mine.ini")), 0600u) << "a new file is the user's own";
}

}  // namespace
