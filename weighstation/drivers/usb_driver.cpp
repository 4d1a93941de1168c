/*
 * Turns polls of a USB scale into weight readings: hid_ finds, opens and reads the device, and
 * M_GRP_WEIGHTREADING holds the last accepted reading, which ReadUsbScale copies out.
 * AssignScaleNo has to come first, because hid_ finds no scale until it is initialised. ConnectUsb
 * then identifies the scale and so sets BPOWERISOFF, which UpdateUsbStatus turns into the
 * reading's code and status bit.
 */
#include "weighstation/drivers/usb_driver.hpp"

#include "platform/os/error.hpp"
#include "weighstation/drivers/r358_drivers.hpp"

namespace qm::scale {

BYTE cOmbrevaleR358UsbDriver::AssignScaleNo(BYTE slot) {
    cScaleDriver::AssignScaleNo(slot);
    hid_.Init();
    return 1;
}

bool cOmbrevaleR358UsbDriver::DeviceReady() {
    // ScaleExists closes the handle of a scale that is gone or has come back under another path,
    // so asking it first lets the open test below see a stale handle as closed.
    if (hid_.ScaleExists() == 0) {
        return false;
    }
    if (hid_.IsDeviceOpen() == 0) {
        hid_.OpenDevice();
    }
    return hid_.IsDeviceOpen() != 0;
}

BYTE cOmbrevaleR358UsbDriver::ReadUsbScale(size_t size, SCALEREADING* out) {
    if (M_TIMERSIGNALINPROGRESS != 0) {
        return 0;
    }
    M_TIMERSIGNALINPROGRESS = 1;
    // Taken before DeviceReady, which closes a vanished device: afterwards an unplugged scale
    // would look the same as one that was never opened, for which out stays untouched.
    const bool wasOpen = hid_.IsDeviceOpen() != 0;
    if (DeviceReady()) {
        ReadProtocol();
        fillIdentity(M_GRP_WEIGHTREADING);
        copyReading(M_GRP_WEIGHTREADING, size, out);
    } else if (wasOpen) {
        // Unplugged since the last poll: a read error, never the last weight.
        reportFailure(Answer::ReadError);
        fillIdentity(M_GRP_WEIGHTREADING);
        copyReading(M_GRP_WEIGHTREADING, size, out);
    }
    M_TIMERSIGNALINPROGRESS = 0;
    return 0;
}

void cOmbrevaleR358UsbDriver::TakeFrame(std::string_view frame) {
    const auto r = R358FrameToReading(frame, M_OVERWEIGHTLIMIT);
    // A reading that is still unsettled is dropped, so the previous one stays.
    if (r && (r->SCALESTATUS & status::kUnsettled) == 0) {
        latchHardwareError(r->SCALESTATUS);
        M_GRP_WEIGHTREADING = *r;
    }
}

void cOmbrevaleR358UsbDriver::ReadProtocol() {
    if (hid_.IsDeviceOpen() != 0) {
        std::string frame;
        int32_t length = 0;
        if (hid_.ReadFrame(frame, length) != 0) {
            BPOWERISOFF = 0;
            TakeFrame(frame);
        } else if (hid_.NLASTERRNUM != os::err::kTimeout) {
            // The device failed the read (gone in the middle of it): a read error; the next
            // poll looks for the device again.
            reportFailure(Answer::ReadError);
            hid_.CloseDevice();
            // UpdateUsbStatus is skipped because it would set READINGCODE again after the failure
            // was reported.
            return;
        }
    }
    UpdateUsbStatus();
}

void cOmbrevaleR358UsbDriver::IdentifyScale() {
    if (!DeviceReady()) {
        return;
    }
    M_MODELIDENTIFIED = 1;
    std::string frame;
    int32_t length = 0;
    // ReadFrame also succeeds when reports came without a frame in them, with length 0, so the
    // length has to be checked too.
    if (hid_.ReadFrame(frame, length) != 0 && length == int32_t(cUsbScaleHid::kFrameSize)) {
        BPOWERISOFF = 0;
        // Only the hardware state counts here; the reading itself comes with the polls.
        const SCALEREADING kept = M_GRP_WEIGHTREADING;
        TakeFrame(frame);
        M_GRP_WEIGHTREADING = kept;
    } else {
        BPOWERISOFF = 1;
    }
    UpdateUsbStatus();
    M_TIMERSIGNALINPROGRESS = 0;
}

BYTE cOmbrevaleR358UsbDriver::ConnectUsb(BYTE mode) {
    switch (mode) {
        case 1:
            if (!DeviceReady()) {
                return 3;
            }
            IdentifyScale();
            return 0;
        case 2:
            return BPOWERISOFF;
        default:
            return 0;
    }
}

void cOmbrevaleR358UsbDriver::UpdateUsbStatus() {
    SCALEREADING& r = M_GRP_WEIGHTREADING;
    if (hid_.ScaleExists() == 0) {
        r.READINGCODE = reading::kNone;
        return;
    }
    r.READINGCODE = reading::kWeight;
    if (BPOWERISOFF != 0) {
        r.SCALESTATUS |= status::kUsbPowerOff;
        r.READINGCODE = reading::kPowerOff;
        hid_.CloseDevice();
        hid_.OpenDevice();
    } else {
        r.SCALESTATUS &= ~status::kUsbPowerOff;
    }
}

}  // namespace qm::scale
