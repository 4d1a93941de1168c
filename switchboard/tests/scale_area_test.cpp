/*
 * These tests drive ScaleArea, which reads scale data that a publisher has uploaded into a mapped
 * area. They map an area, upload an SCA built by areaWith, and read it back through first and next
 * or through reading. Scans with first and next come after a download, which also reports whether
 * the publisher's window still exists. For that, the tests install a HeadlessWindows port in which
 * they can create and destroy windows.
 */
#include "switchboard/src/scale_area.hpp"

#include <gtest/gtest.h>

#include "platform/os/window_port.hpp"
#include "testkit/temp_folder.hpp"

using namespace qm::bridge;

namespace {

// The scale service's window: a publisher is running while its window is there.
qm::os::WindowHandle publisherWindow() {
    // Both statics are set up once, so the tests share one port and one live window.
    static const auto windows = [] {
        auto w = std::make_shared<qm::os::HeadlessWindows>();
        qm::os::setWindowPort(w);
        return w;
    }();
    static const qm::os::WindowHandle handle = windows->create({0, 0, 100, 100});
    return handle;
}

// Slots count from 1 and the array from 0: slot 3 fills SCALEREADINGS[2] and gets a MAXWEIGHT of
// 30.0. Slots not listed stay as clearArea left them.
SCA areaWith(std::initializer_list<std::pair<int, const char*>> scales,
             qm::os::WindowHandle publisher = publisherWindow()) {
    SCA a;
    ScaleArea::clearArea(a);
    a.STEELYARDSHWND = publisher;
    for (const auto& [slot, title] : scales) {
        SCALEREADING& r = a.SCALEREADINGS[slot - 1];
        r.SCALENO = static_cast<uint8_t>(slot);
        r.ISCONNECTEDSCALE = 1;
        r.SCALEMODELDESCR = "KN R358";
        r.SCALETITLE = title;
        r.MAXWEIGHT = 10.0 * slot;
    }
    return a;
}

}  // namespace

TEST(BridgeScaleArea, TheAvailableScalesAreScannedAndDescribed) {
    qm::testkit::TempEnv env;
    ScaleArea area;
    area.mapOnce();
    ASSERT_TRUE(area.mapped());
    EXPECT_FALSE(area.download()) << "a new area: no scale service";
    EXPECT_EQ(area.first().slot, 0);

    // Slot 2 is left out so that the scan has to step over a gap.
    area.upload(areaWith({{1, ""}, {3, "A title that runs on for well over forty characters"}}));
    ASSERT_TRUE(area.download());
    const auto first = area.first();
    EXPECT_EQ(first.slot, 1);
    EXPECT_EQ(first.description, "#1: KN R358 -- (no user-given name)");
    EXPECT_EQ(first.maximum, 10.0);
    const auto third = area.next();
    EXPECT_EQ(third.slot, 3);
    EXPECT_EQ(third.description, "#3: KN R358 -- A title that runs on for well over forty");
    EXPECT_EQ(area.next().slot, 0);
    // Asking again past the end must not wrap round to slot 1.
    const auto after = area.next();
    EXPECT_EQ(after.slot, 0);
    EXPECT_EQ(after.description, "");
    EXPECT_EQ(after.maximum, 0.0);

    area.upload(areaWith({{2, "Front desk"}}));
    // The 15 characters before the title, its 10 letters and 15 blanks make 40, while next gave 55
    // for slot 3.
    ASSERT_TRUE(area.download());
    // The title counts as its 40 characters, blanks and all.
    EXPECT_EQ(area.first().description, "#2: KN R358 -- Front desk" + std::string(15, ' '));
    const auto cut = ScaleArea::kDescriptionOfFirst;
    area.upload(areaWith({{1, "A title that runs on for well over forty characters"}}));
    area.download();
    EXPECT_EQ(area.first().description.size(), cut);
}

TEST(BridgeScaleArea, ASlotOutsideOneToFourOrEmptyClearsTheReading) {
    qm::testkit::TempEnv env;
    ScaleArea area;
    area.mapOnce();
    area.upload(areaWith({{2, "Front desk"}}));
    SCALEREADING r;
    r.SCALENO = 9;
    // 0 and 5 are out of range and 1 is empty; the 7 shows that a failed call still overwrites the
    // caller's record.
    for (int n : {0, 1, 5}) {
        r.READINGCODE = 7;
        EXPECT_FALSE(area.reading(n, r)) << n;
        EXPECT_EQ(r.READINGCODE, 0);
        EXPECT_TRUE(r.SCALETITLE.raw() == std::string(60, ' '));
    }
    EXPECT_TRUE(area.reading(2, r));
    EXPECT_EQ(r.SCALETITLE, "Front desk");
}

TEST(BridgeScaleArea, AReadingWhosePublisherIsGoneReadsAsNotConnected) {
    qm::testkit::TempEnv env;
    publisherWindow();  // the window port of these tests
    auto& windows = static_cast<qm::os::HeadlessWindows&>(qm::os::windowPort());
    // A window of its own, because the shared one must outlive this test.
    const qm::os::WindowHandle service = windows.create({0, 0, 100, 100});
    ScaleArea area;
    area.mapOnce();
    area.upload(areaWith({{1, "Front desk"}}, service));
    ASSERT_TRUE(area.download());
    SCALEREADING r;
    ASSERT_TRUE(area.reading(1, r));

    windows.destroy(service);  // the scale service died without clearing its readings
    EXPECT_FALSE(area.download());
    EXPECT_FALSE(area.reading(1, r));
    EXPECT_EQ(r.ISCONNECTEDSCALE, 0);
    EXPECT_EQ(area.first().slot, 0);
}
