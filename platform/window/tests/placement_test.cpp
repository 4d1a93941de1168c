// Window placements kept per procedure in the program's settings INI.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/ini.hpp"
#include "platform/window/placement.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::win {
namespace {

class PlacementTest : public ::testing::Test {
  protected:
    testkit::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
    const std::string ini = folder.file("TariffCore.ini");
};

TEST_F(PlacementTest, UpdateThenFetchRestoresPlaceAndSizeUnderTheProcedure) {
    WindowSettings settings(ini);
    Window a;
    a.setWindowRect({.x = 40, .y = 30, .width = 559, .height = 280});
    ASSERT_TRUE(settings.Update("Tariff:ShowRateTable", a));

    Window b;
    b.setWindowSize(459, 280);  // the width the window set for its kind, before the restore
    ASSERT_TRUE(settings.Fetch("Tariff:ShowRateTable", b));
    EXPECT_EQ(b.windowRect(), (Rect{.x = 40, .y = 30, .width = 559, .height = 280}));
    // Another procedure's section is separate.
    Window c;
    c.setWindowSize(100, 50);
    EXPECT_FALSE(settings.Fetch("Main", c));
    EXPECT_EQ(c.windowRect().width, 100);
}

// The pixels the backend measured go with the place they stand for: kept and brought back with
// it, kept through a new size, and dropped (in the window and in the file) with a new place.
TEST_F(PlacementTest, ThePixelsOfAPlaceGoWithIt) {
    WindowSettings settings(ini);
    Window a;
    a.userMovedTo({.x = 40, .y = 0, .width = 200, .height = 100}, PixelPlace{67, 0});
    ASSERT_TRUE(settings.Update("Main", a));
    Window b;
    ASSERT_TRUE(settings.Fetch("Main", b));
    EXPECT_EQ(b.pixelPlace(), (PixelPlace{67, 0}));
    b.setWindowSize(300, 150);
    EXPECT_EQ(b.pixelPlace(), (PixelPlace{67, 0})) << "a new size keeps the place";

    b.setWindowRect({.x = 50, .y = 10, .width = 300, .height = 150});
    EXPECT_EQ(b.pixelPlace(), std::nullopt) << "the program's own place";
    ASSERT_TRUE(settings.Update("Main", b));
    EXPECT_EQ(rt::iniRead(ini, "Main", "XDevicePixels", "none"), "none");
    EXPECT_EQ(rt::iniRead(ini, "Main", "XPixels", "none"), "none");
    Window c;
    ASSERT_TRUE(settings.Fetch("Main", c));
    EXPECT_EQ(c.windowRect(), (Rect{.x = 50, .y = 10, .width = 300, .height = 150}));
    EXPECT_EQ(c.pixelPlace(), std::nullopt);
}

// A place kept by an earlier build carries the window's pixels: it is read as such (for the
// backend to reckon over), kept as it was while the window has not been shown since, and its
// keys give way to the desktop's pixels once the backend has measured those.
TEST_F(PlacementTest, APlaceKeptInTheWindowsPixelsGivesWayToTheDesktopsOnce) {
    const auto write = [this](const char* key, const char* value) {
        ASSERT_TRUE(rt::iniWrite(ini, "Main", key, value));
    };
    for (const auto& [key, value] :
         {std::pair{"X", "40"}, std::pair{"Y", "0"}, std::pair{"Width", "200"},
          std::pair{"Height", "100"}, std::pair{"XPixels", "67"}, std::pair{"YPixels", "0"}}) {
        write(key, value);
    }
    WindowSettings settings(ini);
    Window a;
    ASSERT_TRUE(settings.Fetch("Main", a));
    EXPECT_EQ(a.pixelPlace(), (PixelPlace{.x = 67, .y = 0, .windowPixels = true}));
    ASSERT_TRUE(settings.Update("Main", a));
    EXPECT_EQ(rt::iniRead(ini, "Main", "XPixels", "none"), "67") << "not shown since";
    EXPECT_EQ(rt::iniRead(ini, "Main", "XDevicePixels", "none"), "none");

    a.userMovedTo({.x = 40, .y = 0, .width = 200, .height = 100}, PixelPlace{135, 1});
    ASSERT_TRUE(settings.Update("Main", a));
    EXPECT_EQ(rt::iniRead(ini, "Main", "XPixels", "none"), "none");
    EXPECT_EQ(rt::iniRead(ini, "Main", "YPixels", "none"), "none");
    Window b;
    ASSERT_TRUE(settings.Fetch("Main", b));
    EXPECT_EQ(b.pixelPlace(), (PixelPlace{135, 1}));

    // A file that holds both (an earlier build ran on it since): the desktop's pixels are
    // read, which the backend takes only where they still stand for the place kept.
    write("XPixels", "66");
    write("YPixels", "2");
    Window c;
    ASSERT_TRUE(settings.Fetch("Main", c));
    EXPECT_EQ(c.pixelPlace(), (PixelPlace{135, 1}));
}

// The backend reports every size the window takes; only one the user gave replaces the size the
// window was given or brought back at. A window it made wider for a passing text is kept at
// the size it had before that.
TEST_F(PlacementTest, TheSizeKeptIsTheGivenOneNotOneTheBackendFittedToAText) {
    WindowSettings settings(ini);
    Window a;
    a.setWindowSize(200, 100);
    a.userMovedTo({.x = 10, .y = 20, .width = 330, .height = 100}, PixelPlace{15, 30},
                  std::nullopt);
    EXPECT_EQ(a.windowRect().width, 330) << "the size it stands at now";
    EXPECT_EQ(a.keptRect(), (Rect{.x = 10, .y = 20, .width = 200, .height = 100}));
    ASSERT_TRUE(settings.Update("Main", a));
    Window b;
    ASSERT_TRUE(settings.Fetch("Main", b));
    EXPECT_EQ(b.windowRect(), (Rect{.x = 10, .y = 20, .width = 200, .height = 100}));

    // Then the user resizes it, and a text widens it again: his size is kept.
    b.userMovedTo({.x = 10, .y = 20, .width = 260, .height = 140}, std::nullopt,
                  Extent{.width = 260, .height = 140});
    b.userMovedTo({.x = 10, .y = 20, .width = 400, .height = 140}, std::nullopt, std::nullopt);
    ASSERT_TRUE(settings.Update("Main", b));
    Window c;
    ASSERT_TRUE(settings.Fetch("Main", c));
    EXPECT_EQ(c.keptRect(), (Rect{.x = 10, .y = 20, .width = 260, .height = 140}));

    // A window whose size was left to its content keeps none.
    std::filesystem::remove(ini);
    Window d;
    d.userMovedTo({.x = 5, .y = 6, .width = 300, .height = 90}, std::nullopt, std::nullopt);
    ASSERT_TRUE(settings.Update("Main", d));
    EXPECT_EQ(rt::iniRead(ini, "Main", "Width", "none"), "none");
    EXPECT_EQ(rt::iniRead(ini, "Main", "X", "none"), "5");
}

TEST_F(PlacementTest, AnUnknownPlaceIsNotWrittenAndAHalfPairIsIgnored) {
    WindowSettings settings(ini);
    Window a;
    a.setWindowSize(200, 100);  // the place was left to the backend
    ASSERT_TRUE(settings.Update("Main", a));
    EXPECT_EQ(rt::iniRead(ini, "Main", "X", "none"), "none");
    EXPECT_EQ(rt::iniRead(ini, "Main", "Width", ""), "200");

    ASSERT_TRUE(rt::iniWrite(ini, "Half", "X", "10"));
    Window b;
    EXPECT_FALSE(settings.Fetch("Half", b));
    EXPECT_FALSE(b.windowRect().placed());
}

TEST_F(PlacementTest, MissingFileRestoresNothingAndUnwritableFolderFails) {
    WindowSettings missing((dir / "none.ini").string());
    Window w;
    EXPECT_FALSE(missing.Fetch("Main", w));
    WindowSettings bad((dir / "no" / "such" / "folder" / "x.ini").string());
    w.setWindowRect({.x = 1, .y = 2, .width = 3, .height = 4});
    EXPECT_FALSE(bad.Update("Main", w));
}

}  // namespace
}  // namespace qm::win
