/*
 * Exercises the helper that finds a product's startup file and reads and writes its settings. Each
 * test builds a temporary install first, then calls Init with a product number, since the path
 * comes from what the install INI records for that product. The cases follow the path from unset,
 * through a file that appears later, to a change of product.
 */
#include "common/ini_helper.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/ini.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cIniHelper;
namespace fs = std::filesystem;

namespace {

// Records program paths for products 5 and 12 only. The startup file is expected in a Data folder
// beside the recorded program, and that folder is left for a test to create.
struct Products {
    qm::testkit::TempEnv env;
    Products() {
        fs::create_directories(env.settings());
        const std::string ini = env.settings() + "/QMKInstall.Ini";
        qm::rt::iniWrite(ini, "Quillmark", "CONCIERGE707ProgPath", env.path("concierge/Starter"));
        qm::rt::iniWrite(ini, "Quillmark", "Almanac707ProgPath", env.path("almanac/Starter"));
    }
    std::string startup5() const { return env.path("concierge/Data/Concierge707Startup.Mjs"); }
};

}  // namespace

TEST(IniHelper, NothingBeforeAProductIsSet) {
    Products p;
    cIniHelper h;
    EXPECT_EQ(h.IniPath(), "");
    EXPECT_TRUE(h.Get("Section", "Key").blank());
    h.Put("Section", "Key", "v");
    EXPECT_FALSE(fs::exists(p.startup5()));
}

TEST(IniHelper, AMissingStartupFileIsNeitherReadNorCreated) {
    Products p;
    cIniHelper h;
    h.Init(5, 1);
    EXPECT_EQ(h.IniPath(), p.startup5());
    EXPECT_EQ(h.IniExists(), 0);
    h.Put("Shell", "Colour", "Blue");
    EXPECT_FALSE(fs::exists(p.startup5()));
    EXPECT_TRUE(h.Get("Shell", "Colour").blank());
    // Once the file is there the same object reads and writes it.
    fs::create_directories(p.env.path("concierge/Data"));
    qm::testkit::writeFile(p.startup5(), "[Shell]\n");
    // The blanks after section and key must not reach the file, or the direct read by bare names
    // would miss the entry.
    h.Put("Shell  ", "Colour  ", "Blue  ");
    EXPECT_EQ(qm::rt::iniRead(p.startup5(), "Shell", "Colour"),
              "Blue  ");  // the value keeps its blanks
    EXPECT_EQ(h.Get("Shell", "Colour").view(), "Blue");
}

TEST(IniHelper, ValuesComeBackCutAt120) {
    Products p;
    fs::create_directories(p.env.path("concierge/Data"));
    qm::rt::iniWrite(p.startup5(), "S", "Long", std::string(150, 'x'));
    cIniHelper h;
    h.Init(5, 1);
    EXPECT_EQ(h.Get("S", "Long").view(), std::string(120, 'x'));
}

TEST(IniHelper, ANewProductForgetsTheRememberedPath) {
    Products p;
    cIniHelper h;
    h.Init(5, 1);
    EXPECT_EQ(h.IniPath(), p.startup5());
    // IniPath has already answered for product 5, so a path kept across Init would show up here.
    h.Init(12, 1);
    EXPECT_EQ(h.IniPath(), p.env.path("almanac/Data/Almanac707Startup.Mjs"));
    h.Init(1, 1);  // nothing recorded for product 1: only its file name
    EXPECT_EQ(h.IniPath(), "/Data/Fennick707Startup.Mjs");
    h.Init(6, 1);  // neither folder nor file name
    EXPECT_EQ(h.IniPath(), "");
}
