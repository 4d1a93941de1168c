/*
 * Finds a HID device by its ids, opens it and turns a burst of its reports into one weight frame.
 * Init has to come first; ScaleExists then keeps SZDEVICEPATH current, and that is the path
 * OpenDevice opens. ReadFrame gets a block of fixed-size reports from ReadReports, lets
 * joinReportData strip their headers and lets findUsbFrame pick out the frame. When ReadReports
 * fails, the reason is in NLASTERRNUM.
 */
#include "weighstation/drivers/usb_scale_hid.hpp"

#include <algorithm>
#include <atomic>
#include <deque>

#include "platform/os/error.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::scale {

namespace {

// 110 bytes hold 12 whole reports of 9, but cUsbScaleHid opens with 10 input buffers, so a burst
// keeps at most 10 reports, or 90 bytes.
constexpr int32_t kBurstBytes = 110;
constexpr size_t kJoinedBytes = 130;
// Reports taken from the system in one read at most (its own buffer holds 64).
constexpr size_t kMaxDrained = 256;

std::atomic<int> readTimeoutMs{200};

}  // namespace

int hidReadTimeoutMs() {
    return readTimeoutMs.load();
}

void useHidReadTimeoutMs(int milliseconds) {
    readTimeoutMs.store(milliseconds);
}

// The ids are set after Reset, which zeroes them, and before the search, which compares against
// them. A missing scale does not fail the call: the path stays empty and OpenDevice then opens
// nothing.
uint8_t HidIoBase::Init(uint16_t vendorId, uint16_t productId) {
    Reset();
    NVENDORID = vendorId;
    NPRODUCTID = productId;
    uint8_t error = 0;
    FindDevicePath(SZDEVICEPATH, error);
    BINITIALIZED = 1;
    BPLUGGEDINUSB = 1;
    return 1;
}

// The first match wins. Result 0 with errorCode 0 means the list was read but has no such device.
uint8_t HidIoBase::FindDevicePath(std::string& path, uint8_t& errorCode) {
    path.clear();
    errorCode = 0;
    const auto devices = hid::backend().enumerate();
    if (!devices) {
        errorCode = 1;
        return 0;
    }
    for (const auto& d : *devices) {
        if (d.vendorId == NVENDORID && d.productId == NPRODUCTID) {
            path = d.path;
            return 1;
        }
    }
    return 0;
}

// Asking also updates the state: the handle is closed when the device is gone, when the list
// cannot be read or when the path has changed, and the caller has to open it again.
uint8_t HidIoBase::ScaleExists() {
    if (BINITIALIZED == 0) {
        return 0;
    }
    std::string path;
    uint8_t error = 0;
    const bool found = FindDevicePath(path, error) != 0;
    if (!found && error != 0) {
        // Polling repeats the search every few hundred milliseconds: a trace, never a box.
        rt::debugOut("HidIoBase.ScaleExists: GetScalePath Err#" + std::to_string(error));
    }
    if (!found) {
        CloseDevice();
        SZDEVICEPATH.clear();
        BPLUGGEDINUSB = 0;
    } else if (path != SZDEVICEPATH) {
        CloseDevice();
        SZDEVICEPATH = path;
        BPLUGGEDINUSB = 1;
    }
    return found ? 1 : 0;
}

uint8_t HidIoBase::OpenDevice(int32_t inputBuffers) {
    CloseDevice();
    if (BINITIALIZED != 0 && BPLUGGEDINUSB != 0 && !SZDEVICEPATH.empty()) {
        device_ = hid::backend().open(SZDEVICEPATH);
        BDEVICEISOPEN = device_ != nullptr ? 1 : 0;
        inputBuffers_ = inputBuffers;
    }
    return BDEVICEISOPEN;
}

void HidIoBase::CloseDevice() {
    device_.reset();
    BDEVICEISOPEN = 0;
}

uint8_t HidIoBase::ReadReports(std::string& out, int32_t bytesToRead, int32_t& bytesRead) {
    out.clear();
    bytesRead = 0;
    if (!device_) {
        NLASTERRNUM = os::err::kInvalidHandle;
        return 0;
    }
    // The device keeps its newest reports in its input buffers: the first may be waited for,
    // the rest are what has already arrived, of which the newest that fit are kept.
    const size_t keep =
        std::min<size_t>(static_cast<size_t>(std::max(inputBuffers_, 1)),
                         static_cast<size_t>(std::max(bytesToRead, 0)) / kReportSize);
    std::deque<std::string> reports;
    for (size_t i = 0; i < kMaxDrained; ++i) {
        const auto report = device_->readReport(i == 0 ? hidReadTimeoutMs() : 0);
        if (!report) {
            // An error drops the reports already gathered in this burst; out is still empty.
            NLASTERRNUM = os::lastError();
            return 0;
        }
        if (report->empty() && i == 0) {
            // Nothing within the time-out: the scale sends nothing (it is switched off).
            NLASTERRNUM = os::err::kTimeout;
            return 0;
        }
        if (report->empty()) {
            break;
        }
        std::string r(report->begin(), report->end());
        // Each report is brought to exactly 9 bytes, since joinReportData steps through the text
        // by that size.
        r.resize(kReportSize, '\0');
        reports.push_back(std::move(r));
        if (reports.size() > keep) {
            reports.pop_front();
        }
    }
    for (const auto& r : reports) {
        out += r;
    }
    bytesRead = static_cast<int32_t>(out.size());
    return 1;
}

uint8_t HidIoBase::CharInRange(char c, uint8_t low, uint8_t high) {
    const auto code = static_cast<uint8_t>(c);
    return code >= low && code <= high ? 1 : 0;
}

// Positions count from 1, so 0 can mean not found. A start equal to length is refused: with length
// 10, start 10 gives 0 even if the tenth byte matches.
int32_t HidIoBase::FindByte(std::string_view text, uint8_t code, int32_t length, int32_t start) {
    if (length <= 0 || start <= 0 || start >= length) {
        return 0;
    }
    const auto end = std::min<int32_t>(length, static_cast<int32_t>(text.size()));
    for (int32_t i = start; i <= end; ++i) {
        if (static_cast<uint8_t>(text[static_cast<size_t>(i - 1)]) == code) {
            return i;
        }
    }
    return 0;
}

void HidIoBase::Reset() {
    CloseDevice();
    BINITIALIZED = 0;
    NVENDORID = 0;
    NPRODUCTID = 0;
    BPLUGGEDINUSB = 0;
    SZDEVICEPATH.clear();
    NLASTERRNUM = 0;
    inputBuffers_ = 0;
}

std::string joinReportData(std::string_view reports) {
    std::string joined;
    for (size_t at = 0; at + HidIoBase::kReportSize <= reports.size();
         at += HidIoBase::kReportSize) {
        const auto count = static_cast<uint8_t>(reports[at + 1]);
        // The count says how many of the seven data bytes are real: 00 03 followed by seven bytes
        // adds the first three. A larger count would reach past the report, so such a report is
        // skipped whole.
        if (reports[at] == 0 && count >= 1 && count <= 7) {
            joined.append(reports.substr(at + 2, count));
        }
    }
    joined.resize(std::min(joined.size(), kJoinedBytes));
    return joined;
}

std::string findUsbFrame(std::string_view joined) {
    const auto n = static_cast<int32_t>(joined.size());
    if (n < 10) {
        return {};
    }
    const auto byteAt = [&](int32_t pos) { return static_cast<uint8_t>(joined[pos - 1]); };
    int32_t i = HidIoBase::FindByte(joined, 0x02, n, 1);
    // A frame fills positions i to i + 9, so a start byte with fewer than nine bytes after it ends
    // the search; with n = 10 only i = 1 can pass.
    while (i != 0 && i + 9 <= n) {
        bool digits = true;
        for (int32_t k = i + 4; k <= i + 8; ++k) {
            digits = digits && HidIoBase::CharInRange(joined[k - 1], '0', '9') != 0;
        }
        if (byteAt(i + 9) == 0x0D && byteAt(i + 1) == 0xB0 && byteAt(i + 2) == 0 &&
            byteAt(i + 3) == 0 && digits) {
            return std::string(joined.substr(i - 1, 10));
        }
        i = HidIoBase::FindByte(joined, 0x02, n, i + 9);
    }
    return {};
}

// Result 1 means the device answered, not that a frame was found: frameLength tells that. If the
// device is not open, NLASTERRNUM keeps its earlier value.
uint8_t cUsbScaleHid::ReadFrame(std::string& frame, int32_t& frameLength) {
    frame.clear();
    frameLength = 0;
    if (IsDeviceOpen() == 0) {
        return 0;
    }
    std::string reports;
    int32_t got = 0;
    if (ReadReports(reports, kBurstBytes, got) == 0) {
        return 0;
    }
    frame = findUsbFrame(joinReportData(reports));
    frameLength = static_cast<int32_t>(frame.size());
    return 1;
}

}  // namespace qm::scale
