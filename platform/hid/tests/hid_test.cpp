/*
 * Tests that the process-wide backend can be swapped and put back, that the fake follows a device
 * through plugging, reading and failing, and that the system backend answers without hardware.
 * Reads tell an empty report (nothing came) from no value (the device failed).
 */
#include "platform/hid/hid.hpp"

#include <gtest/gtest.h>

#include "testkit/fake_hid.hpp"

namespace hid = qm::hid;

TEST(Hid, TheFakeStandsInForTheSystemWhileInstalled) {
    hid::FakeBackend fake;
    {
        hid::ScopedBackend use(fake);
        EXPECT_EQ(&hid::backend(), &fake);
    }
    // The end of the scope put back the previous backend, null, which backend() resolves to the
    // system's.
    EXPECT_EQ(&hid::backend(), &hid::systemBackend());
}

TEST(Hid, FakeDevicesComeAndGoAndHandOutTheirReportsInOrder) {
    hid::FakeBackend fake;
    EXPECT_TRUE(fake.enumerate()->empty());
    EXPECT_EQ(fake.open("/dev/hidraw0"), nullptr);
    fake.plug("/dev/hidraw0", 0x1241, 0xE002);
    const auto list = fake.enumerate();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].vendorId, 0x1241);
    EXPECT_EQ((*list)[0].productId, 0xE002);
    auto dev = fake.open("/dev/hidraw0");
    ASSERT_NE(dev, nullptr);
    fake.queue("/dev/hidraw0", {0, 1, 0x02});
    fake.queue("/dev/hidraw0", {0, 1, 0x0D});
    EXPECT_EQ(dev->readReport(10), hid::Report({0, 1, 0x02}));
    EXPECT_EQ(dev->readReport(10), hid::Report({0, 1, 0x0D}));
    EXPECT_EQ(dev->readReport(10), hid::Report{});  // nothing came
    fake.failReads(true);
    EXPECT_FALSE(dev->readReport(10));
    fake.failReads(false);
    // Plugged out and in again: the old handle stays dead, a new open works.
    fake.unplug("/dev/hidraw0");
    EXPECT_FALSE(dev->readReport(10));
    fake.plug("/dev/hidraw0", 0x1241, 0xE002);
    EXPECT_FALSE(dev->readReport(10));
    EXPECT_NE(fake.open("/dev/hidraw0"), nullptr);
    fake.setListable(false);
    EXPECT_FALSE(fake.enumerate());
}

TEST(Hid, TheSystemRefusesAPathThatIsNoDevice) {
    // A machine without HID devices still gives a list, an empty one; only a failed hid_init gives
    // no value.
    EXPECT_TRUE(hid::systemBackend().enumerate().has_value());
    EXPECT_EQ(hid::systemBackend().open("/nonexistent/hidraw99"), nullptr);
}
