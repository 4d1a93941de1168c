/*
 * Follows a weight from HID input reports to a reading. The reports' data bytes are joined, the
 * first valid frame is searched in them, cUsbScaleHid does this for a device it has found and
 * opened, and the driver turns the frame into a reading. A fake HID backend supplies the device: a
 * test plugs it in, queues reports and then reads. The states told apart are no device, a device
 * that sends nothing, reports without a frame, and a failed read.
 */
#include "weighstation/drivers/usb_driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake_hid.hpp"
#include "platform/runtime/hooks.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/drivers/usb_scale_hid.hpp"

namespace scale = qm::scale;
namespace hid = qm::hid;
using scale::testing::poll;

namespace {

constexpr const char* kPath = "/dev/hidraw3";

// The same ten-character layout as a serial R358 frame, with status 0xB0, which is 0x30 with bit 7
// set. The length of 4 keeps the two NULs.
std::string usbFrame(const char* digits) {
    return std::string("\x02\xB0\0\0", 4) + digits + "\r";
}

// Input reports carrying the bytes, `sizes` data bytes in each.
std::vector<hid::Report> reportsOf(const std::string& bytes, const std::vector<int>& sizes) {
    std::vector<hid::Report> out;
    size_t at = 0;
    for (const int n : sizes) {
        // Nine bytes: the id, the count and up to seven data bytes, so no size may exceed 7. A
        // ten-character frame therefore needs two reports, {7, 3}. If the sizes add up to more
        // than the text, the rest stays zero but is still counted.
        hid::Report r(9, 0);
        r[1] = static_cast<uint8_t>(n);
        for (int i = 0; i < n && at < bytes.size(); ++i) {
            r[2 + i] = static_cast<uint8_t>(bytes[at++]);
        }
        out.push_back(r);
    }
    return out;
}

// Id and count bytes stay in the result; joinReportData is what takes them out.
std::string joined(const std::vector<hid::Report>& reports) {
    std::string s;
    for (const auto& r : reports) {
        s.append(r.begin(), r.end());
    }
    return s;
}

// The fake backend and the service link are declared before the scoped objects that install them,
// so they outlive their use.
struct UsbBench {
    hid::FakeBackend fake;
    hid::ScopedBackend use{fake};
    scale::FixedServiceLink link;
    scale::testing::ScopedServiceLink useLink{link};
    scale::cOmbrevaleR358UsbDriver driver;

    UsbBench() {
        // The fake has its reports ready or has none, so waiting would just slow the tests. The
        // timeout is set outside the driver object, hence the destructor puts 200 ms back.
        scale::useHidReadTimeoutMs(0);
        driver.AssignScaleNo(1);
    }
    ~UsbBench() { scale::useHidReadTimeoutMs(200); }
    void plug() { fake.plug(kPath, 0x1241, 0xE002); }
    void send(const std::vector<hid::Report>& reports) {
        for (const auto& r : reports) {
            fake.queue(kPath, r);
        }
    }
    // A poll's record; ReadScale answers false for the USB driver whatever it delivers.
    SCALEREADING read() {
        SCALEREADING r;
        clearScaleReading(r);
        // A marker that clearing would not leave: if it is still 99 afterwards, ReadScale
        // delivered nothing.
        r.READINGCODE = 99;
        EXPECT_EQ(driver.ReadScale(sizeof r, &r), 0);
        return r;
    }
};

}  // namespace

TEST(UsbScaleHid, FramesInTheJoinedReports) {
    const std::string f = usbFrame("12345");
    const struct {
        std::vector<hid::Report> reports;
        std::string frame;
    } cases[] = {
        {reportsOf(f, {7, 3}), f},
        {reportsOf("xx" + f + usbFrame("99999"), {7, 7, 7, 1}), f},  // the first of two
        {reportsOf(std::string("\x02\xB1\0\0", 4) + "12345\r", {7, 3}), ""},
        {reportsOf(std::string("\x02\xB0\0\0", 4) + "12a45\r", {7, 3}), ""},
        {reportsOf(f.substr(0, 9), {7, 2}), ""},  // fewer than ten bytes
        // The search goes on after the rejected candidate's end, past a frame inside it.
        {reportsOf("\x02" + f, {7, 4}), ""},
        {reportsOf(std::string("\x02\xB1\0\0", 4) + "12345\r" + f, {7, 7, 6}), f},
    };
    for (const auto& c : cases) {
        // In the case with a doubled STX, eleven bytes arrive. The ten from the first STX are
        // rejected and the search resumes behind them, where just the CR is left. In the last case
        // the rejected ten are followed by a whole frame, which is found.
        EXPECT_EQ(scale::findUsbFrame(scale::joinReportData(joined(c.reports))), c.frame);
    }
    // Reports that add nothing: another id, a count of 0 or of 8.
    auto ignored = reportsOf(f, {7, 3});
    ignored[1][0] = 1;
    EXPECT_EQ(scale::joinReportData(joined(ignored)), f.substr(0, 7));
    for (const uint8_t count : {0, 8}) {
        // Built anew for both counts. Zero adds no data, and eight is more than the seven data
        // bytes a report can hold.
        auto r = reportsOf(f, {7, 3});
        r[1][1] = count;
        EXPECT_EQ(scale::joinReportData(joined(r)), f.substr(0, 7)) << int(count);
    }
    // Positions count from 1, and 0 means not found.
    EXPECT_EQ(scale::HidIoBase::FindByte("ab\x02", 0x02, 3, 1), 3);
    EXPECT_EQ(scale::HidIoBase::FindByte("ab\x02", 0x02, 3, 3), 0);  // start below the length
    EXPECT_EQ(scale::HidIoBase::FindByte("ab\x02", 0x02, 0, 1), 0);
}

TEST(UsbScaleHid, ReadsBurstsOfTheDevice) {
    UsbBench b;
    scale::cUsbScaleHid device;
    device.Init();
    EXPECT_EQ(device.ScaleExists(), 0);
    EXPECT_TRUE(device.SZDEVICEPATH.empty());
    EXPECT_EQ(device.OpenDevice(), 0);
    std::string frame;
    int32_t length = -1;
    EXPECT_EQ(device.ReadFrame(frame, length), 0);  // not open
    b.plug();
    // The successful check fills in the device path, which was empty after the failed one above;
    // opening comes after it.
    ASSERT_EQ(device.ScaleExists(), 1);
    EXPECT_EQ(device.SZDEVICEPATH, kPath);
    ASSERT_EQ(device.OpenDevice(), 1);
    b.send(reportsOf(usbFrame("12345"), {7, 3}));
    ASSERT_EQ(device.ReadFrame(frame, length), 1);
    EXPECT_EQ(frame, usbFrame("12345"));
    EXPECT_EQ(length, 10);
    // Of a long backlog only the newest ten reports count, as the device's buffers keep them.
    b.send(reportsOf(usbFrame("99999") + std::string(84, 'x') + usbFrame("54321"),
                     {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3}));
    // The 99999 frame lies in the two oldest reports, outside the newest ten, so it is not found
    // although it comes first.
    ASSERT_EQ(device.ReadFrame(frame, length), 1);
    EXPECT_EQ(frame, usbFrame("54321"));
    b.send(reportsOf("no frame here", {7, 6}));
    // A result of 1 means the read worked, not that a frame came. The caller has to look at the
    // length, which is 0 here.
    ASSERT_EQ(device.ReadFrame(frame, length), 1);
    EXPECT_EQ(length, 0);
    // Plugged out: the stale handle goes at the next check.
    b.fake.unplug(kPath);
    EXPECT_EQ(device.ScaleExists(), 0);
    EXPECT_EQ(device.IsDeviceOpen(), 0);
}

TEST(UsbScaleHid, ASearchErrorIsTracedNeverShown) {
    UsbBench b;
    // Declared before the hooks that capture them by reference, so the hooks are gone before these
    // are.
    int boxes = 0;
    std::string trace;
    qm::rt::ScopedMessageHook noBoxes([&](const qm::rt::MessageRequest&) {
        ++boxes;
        return qm::rt::Button::Ok;
    });
    qm::rt::ScopedDebugHook traced([&](const std::string& line) { trace += line; });
    scale::cUsbScaleHid device;
    device.Init();
    // Makes the listing of devices itself fail, which to the caller looks the same as no scale:
    // ScaleExists gives 0 in both cases.
    b.fake.setListable(false);
    EXPECT_EQ(device.ScaleExists(), 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_NE(trace.find("GetScalePath Err#1"), std::string::npos);
}

TEST(UsbDriver, NoScaleAttached) {
    UsbBench b;
    EXPECT_EQ(b.driver.IsUsbDevice(), 1);
    EXPECT_EQ(b.driver.IsDevicePresent(), 0);
    EXPECT_EQ(b.driver.ConnectUsb(1), 3);
    // A null definition is passed, and the answer is the same 3 that ConnectUsb gives without a
    // device.
    EXPECT_EQ(b.driver.OpenDriver(nullptr, 0), 3);
    const SCALEREADING r = b.read();
    EXPECT_EQ(r.READINGCODE, 99);  // nothing delivered
    SCALEREADING copy;
    b.driver.GetReadingCopy(sizeof copy, &copy);
    EXPECT_EQ(copy.READINGCODE, scale::reading::kNone);
    EXPECT_EQ(b.driver.FirstBaud(), 0u);
    EXPECT_TRUE(b.driver.PortSettingsText().blank());
}

TEST(UsbDriver, AScaleThatSendsNothingIsSwitchedOff) {
    UsbBench b;
    b.plug();
    ASSERT_EQ(b.driver.ConnectUsb(1), 0);
    EXPECT_EQ(b.driver.BPOWERISOFF, 1);
    // Reports 1 while the scale counts as switched off; the same call gives 0 at the end of the
    // test, once a frame has been read.
    EXPECT_EQ(b.driver.ConnectUsb(2), 1);
    const int opens = b.fake.opensTaken();
    SCALEREADING r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kPowerOff);
    EXPECT_EQ(r.SCALESTATUS & scale::status::kUsbPowerOff, scale::status::kUsbPowerOff);
    EXPECT_GT(b.fake.opensTaken(), opens);  // the handle is opened afresh
    // Switched on: the next frame is read.
    b.send(reportsOf(usbFrame("01234"), {7, 3}));
    r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(+r.SCALESTATUS, scale::status::kFrameWeight);
    // Decoded as on the serial line: 1 lb and 23.4 oz make 1 + 23.4 / 16 = 2.4625.
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 2.4625);
    EXPECT_EQ(r.SCALEMODELDESCR, "OV R358 USB");
    EXPECT_EQ(+r.SCALEPROPERTIES, 32);
    EXPECT_EQ(b.driver.ConnectUsb(2), 0);
}

TEST(UsbDriver, ReadsFramesKeepsTheLastWithoutOneAndFlagsOverweight) {
    UsbBench b;
    b.plug();
    // Queued before connecting, because a scale found silent would be marked as switched off.
    b.send(reportsOf(usbFrame("01234"), {7, 3}));
    ASSERT_EQ(b.driver.ConnectUsb(1), 0);
    EXPECT_EQ(b.driver.BPOWERISOFF, 0);
    EXPECT_EQ(b.driver.M_MODELIDENTIFIED, 1);
    // Two frames in one burst: the first counts.
    b.send(reportsOf(usbFrame("01040") + usbFrame("03000"), {7, 7, 6}));
    // "01040" is 1 lb and 4.0 oz, so 1.25; the second frame would have given 3 lb.
    EXPECT_DOUBLE_EQ(b.read().CONVERTEDDECIMALPOUNDS, 1.25);
    // Reports without a frame leave the reading.
    b.send(reportsOf("nothing to weigh", {7, 7, 2}));
    SCALEREADING r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 1.25);
    // Above 10.5 lb: the over-capacity flag, no weight, and still code 4.
    b.send(reportsOf(usbFrame("11000"), {7, 3}));
    r = b.read();
    // Differs from R358FrameToReading, which gives code 6 for the same digits. Here the status
    // flag alone tells of the overload, so a caller must not rely on the code.
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(+r.SCALESTATUS, scale::status::kFrameWeight | scale::status::kOverCapacity);
    EXPECT_EQ(+r.CONVERTEDDECIMALPOUNDS, 0);
    EXPECT_TRUE(r.POUNDSPARTREADING.blank());
    // Plugged out: a read error, never the last weight.
    b.fake.unplug(kPath);
    r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kHardwareError);
    EXPECT_EQ(r.SCALESTATUS & scale::status::kReadError, scale::status::kReadError);
    EXPECT_EQ(+r.CONVERTEDDECIMALPOUNDS, 0);
    SCALEREADING copy;
    b.driver.GetReadingCopy(sizeof copy, &copy);
    EXPECT_EQ(b.driver.IsDevicePresent(), 0);
}

TEST(UsbDriver, AFailedReadIsAReadErrorAndTheDeviceIsOpenedAgain) {
    UsbBench b;
    b.plug();
    b.send(reportsOf(usbFrame("01040"), {7, 3}));
    ASSERT_EQ(b.driver.ConnectUsb(1), 0);
    b.send(reportsOf(usbFrame("01040"), {7, 3}));
    ASSERT_DOUBLE_EQ(b.read().CONVERTEDDECIMALPOUNDS, 1.25);
    // The device stays plugged in while its reads fail, unlike the unplugging above, yet the old
    // 1.25 lb must vanish in the same way.
    b.fake.failReads(true);
    SCALEREADING r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kHardwareError);
    EXPECT_EQ(r.SCALESTATUS & scale::status::kReadError, scale::status::kReadError);
    EXPECT_EQ(+r.CONVERTEDDECIMALPOUNDS, 0);
    b.fake.failReads(false);
    b.send(reportsOf(usbFrame("02000"), {7, 3}));
    r = b.read();
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    // The new frame says 2 lb, so a value above 1.25 proves that it was read and the earlier
    // weight not brought back.
    EXPECT_GT(+r.CONVERTEDDECIMALPOUNDS, 1.25);
}
