#pragma once
// The USB scale as a HID device. HidIoBase finds a device by USB vendor and product id among
// the HID devices present (platform/hid), opens it and reads a burst of its input reports;
// cUsbScaleHid joins the data bytes of those reports and picks out the scale's 10-byte weight
// frame. A read waits at most the read time-out for the first report and takes only what is
// already there after it, so a silent scale costs one time-out and never blocks for longer.
// One thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hid/hid.hpp"

namespace qm::scale {

// How long a read waits for the first report, process-wide; tests shorten it.
int hidReadTimeoutMs();
void useHidReadTimeoutMs(int milliseconds);

class HidIoBase {
  public:
    static constexpr size_t kReportSize = 9;  // report id, count, seven data bytes

    virtual ~HidIoBase() = default;

    uint8_t Init(uint16_t vendorId, uint16_t productId);
    uint8_t ScaleExists();
    uint8_t OpenDevice(int32_t inputBuffers);
    void CloseDevice();
    uint8_t IsDeviceOpen() const { return BDEVICEISOPEN; }
    // Reads the newest input reports, as many as the device's input buffers and bytesToRead
    // hold, each kReportSize bytes in the out text, oldest first; false (NLASTERRNUM set) when
    // the device failed or sent no report within the time-out.
    uint8_t ReadReports(std::string& out, int32_t bytesToRead, int32_t& bytesRead);
    // Error codes: 0 none, 1 the device list is not available.
    uint8_t FindDevicePath(std::string& path, uint8_t& errorCode);
    static uint8_t CharInRange(char c, uint8_t low, uint8_t high);
    // Position (from 1) of the first byte with the code from start on; 0 when none, or when
    // length and start are not above 0 or start is not below length.
    static int32_t FindByte(std::string_view text, uint8_t code, int32_t length, int32_t start);
    void Reset();

    uint8_t BINITIALIZED = 0;
    uint16_t NVENDORID = 0;
    uint16_t NPRODUCTID = 0;
    uint8_t BPLUGGEDINUSB = 0;
    std::string SZDEVICEPATH;
    uint8_t BDEVICEISOPEN = 0;
    uint32_t NLASTERRNUM = 0;

  private:
    std::unique_ptr<hid::Device> device_;
    int32_t inputBuffers_ = 0;
};

class cUsbScaleHid : public HidIoBase {
  public:
    static constexpr uint16_t kVendorId = 0x1241;
    static constexpr uint16_t kProductId = 0xE002;
    static constexpr size_t kFrameSize = 10;

    uint8_t Init() { return HidIoBase::Init(kVendorId, kProductId); }
    uint8_t OpenDevice() { return HidIoBase::OpenDevice(10); }
    // The frame of one burst of reports (empty when none came); false when the device could
    // not be read.
    uint8_t ReadFrame(std::string& frame, int32_t& frameLength);
};

// The weight frame in the joined data bytes of the reports: STX, 0xB0, two 0x00 bytes, five
// digits, CR; the first that passes; empty when none.
std::string findUsbFrame(std::string_view joined);
// The data bytes of whole reports whose id is 0 and whose count is 1 to 7, in order.
std::string joinReportData(std::string_view reports);

}  // namespace qm::scale
