#pragma once
// cOmbrevaleR358UsbDriver: the Ombrevale R358 USB scale, read as a HID device (its frame is the
// R358 frame). It bypasses the serial parts of the base: connecting opens the device and
// identifies the scale, and every poll reads a burst of reports. A present scale that sends
// nothing is taken as switched off.

#include "weighstation/drivers/scale_driver.hpp"
#include "weighstation/drivers/usb_scale_hid.hpp"

namespace qm::scale {

class cOmbrevaleR358UsbDriver : public cScaleDriver {
  public:
    cOmbrevaleR358UsbDriver() : cScaleDriver(classes::kOmbrevaleR358Usb) {}

    BYTE IsUsbDevice() override { return 1; }
    BYTE ReadUsbScale(size_t size, SCALEREADING* out) override;
    BYTE IsDevicePresent() override { return hid_.ScaleExists(); }
    // Mode 1: connect and identify (0, or 3 when the device cannot be opened); mode 2: the
    // power-off state; other modes 0.
    BYTE ConnectUsb(BYTE mode) override;
    BYTE StopBits() override { return 0; }
    void IdentifyScale() override;
    void TakeReading() override {}
    void ReadProtocol() override;
    BYTE UsesFrameProtocol() override { return 1; }
    BYTE AssignScaleNo(BYTE slot) override;
    void SetLogReference(void* log) { ONEWLOGREF = log; }

    cUsbScaleHid& Hid() { return hid_; }

    BYTE BPOWERISOFF = 1;
    LONG LPOWEROFFGOVERNOR = 0;
    void* ONEWLOGREF = nullptr;

  private:
    // The device exists and is open (opened now when it was not).
    bool DeviceReady();
    void TakeFrame(std::string_view frame);
    void UpdateUsbStatus();
    cUsbScaleHid hid_;
};

}  // namespace qm::scale
