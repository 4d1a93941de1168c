/*
 * Runs one serial port from opening to closing and turns each outcome into a result code that the
 * object also remembers. Open first closes the previous port, then checks the definition, opens
 * the device and applies time-outs and line settings. Write, Read and Flush answer kNotOpen until
 * that has set M_ISOPEN. After a system failure the error code and text stay until a later success
 * or a close clears them. The timings are shared by the whole process behind a mutex and are
 * copied out on use.
 */
#include "weighstation/drivers/serial_port.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/os/error.hpp"
#include "platform/serial/port_names.hpp"

namespace qm::scale {

namespace {

constexpr uint32_t kBaudRates[] = {1200, 2400, 4800, 9600, 19200};
constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

struct Timings {
    std::mutex lock;
    SerialTimings value;
};

Timings& timings() {
    static Timings t;
    return t;
}

bool allowedLine(const GCS& g) {
    // The unary plus makes a plain copy of the packed field, because find takes its value by
    // reference and a packed field cannot be bound to one.
    return std::ranges::find(kBaudRates, +g.BAUDRATE) != std::end(kBaudRates) &&
           (g.BYTESIZE == 7 || g.BYTESIZE == 8) && g.PARITY <= 2 && g.STOPBITS <= 2;
}

}  // namespace

SerialTimings serialTimings() {
    std::lock_guard guard(timings().lock);
    return timings().value;
}

void useSerialTimings(const SerialTimings& t) {
    std::lock_guard guard(timings().lock);
    timings().value = t;
}

// Only resets the fields and does not close the port, so an open port must be closed first.
// M_MYLASTERRRETURNCODE is left alone, which lets the last result survive a Close.
void cSerialPort::Init() {
    M_ISOPEN = 0;
    MI_PORTCODENO = 0;
    MI_BAUDRATE = 0;
    MI_BYTESIZE = 0;
    MI_PARITY = 0;
    MI_STOPBITS = 0;
    M_FILEHANDLE = 0;
    ClearLastError();
}

void cSerialPort::ClearLastError() {
    M_LASTWINAPIERRORCODE = 0;
    M_LASTWINAPIERRORMSG.clear();
}

// The blank for 0 or 10 is what Open tests to refuse a port number.
rt::FixedText<20> cSerialPort::PortName(BYTE portNo) {
    if (portNo < 1 || portNo > 9) {
        return {};
    }
    return rt::FixedText<20>("COM" + std::to_string(portNo));
}

// The error code is fetched before anything else, since a further system call could replace it.
BYTE cSerialPort::recordError() {
    M_LASTWINAPIERRORCODE = os::lastError();
    M_LASTWINAPIERRORMSG = os::errorText(M_LASTWINAPIERRORCODE);
    return result(serial::kSystemFailure);
}

BYTE cSerialPort::Open(const CPD* cpd, size_t size, BYTE openOnly) {
    Close();
    if (cpd == nullptr || size != sizeof(CPD) || cpd->VERSIONNO != 1 || cpd->GROUPSIZE != 13) {
        return result(serial::kBadGroup);
    }
    MI_PORTCODENO = cpd->PORTCODENO;
    MI_BAUDRATE = cpd->BAUDRATE;
    MI_BYTESIZE = cpd->BYTESIZE;
    MI_PARITY = cpd->PARITY;
    MI_STOPBITS = cpd->STOPBITS;
    if (PortName(MI_PORTCODENO).blank()) {
        return result(serial::kOutOfRange);
    }
    const serial::Result opened = port_.open(serial::portNames().device(MI_PORTCODENO));
    if (opened != serial::kOk) {
        // Keeps the system's error, but its kSystemFailure is then overwritten by the more exact
        // code from the port.
        recordError();
        return result(opened);
    }
    ClearLastError();
    M_FILEHANDLE = port_.fd();
    M_ISOPEN = 1;
    if (openOnly != 0) {
        return result(serial::kOk);
    }
    // From here on a failure returns its code with the port still open; it stays so until Close or
    // the next Open.
    if (SetTimeouts(0) == 0) {
        return recordError();
    }
    GCS gcs{};
    gcs.VERSIONNO = 1;
    gcs.GROUPSIZE = sizeof(GCS);
    gcs.BAUDRATE = MI_BAUDRATE;
    gcs.BYTESIZE = MI_BYTESIZE;
    gcs.PARITY = MI_PARITY;
    gcs.STOPBITS = MI_STOPBITS;
    gcs.FORMATTEDSTATE.clear();
    return SetLineSettings(&gcs, sizeof gcs);
}

// Returns 1 for success and 0 for failure, unlike the result codes of the other calls. The error
// is set by hand so that a following recordError has something to fetch.
BYTE cSerialPort::SetTimeouts(BYTE immediate) {
    if (!port_.isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return 0;
    }
    port_.setTimeouts(immediate != 0 ? serial::CommTimeouts{kMaxDword, 0, 0, 0, 0}
                                     : serialTimings().normal);
    return 1;
}

BYTE cSerialPort::SetLineSettings(const GCS* gcs, size_t size) {
    if (gcs == nullptr || size != sizeof(GCS) || gcs->VERSIONNO != 1 || gcs->GROUPSIZE != 112) {
        return result(serial::kBadGroup);
    }
    if (!allowedLine(*gcs)) {
        return result(serial::kOutOfRange);
    }
    if (M_ISOPEN == 0) {
        return result(serial::kNotOpen);
    }
    // The present settings are read first, so whatever GCS does not carry keeps its value.
    serial::LineSettings line;
    if (!port_.lineSettings(line)) {
        return recordError();
    }
    line.baudRate = gcs->BAUDRATE;
    line.byteSize = gcs->BYTESIZE;
    line.parity = gcs->PARITY;
    line.stopBits = gcs->STOPBITS;
    if (!port_.setLineSettings(line)) {
        return recordError();
    }
    ClearLastError();
    return result(serial::kOk);
}

BYTE cSerialPort::Write(std::string_view text, LONG count, LONG& sent) {
    sent = 0;
    if (M_ISOPEN == 0) {
        return result(serial::kNotOpen);
    }
    port_.drain();
    // The clamp comes before the cast, since a negative count would otherwise turn into a huge
    // size. A count of 5 for a two-character text sends 2.
    const size_t n =
        std::min<size_t>(text.size(), static_cast<size_t>(std::clamp(count, 0, kMaxWrite)));
    const auto done = port_.write(text.data(), n);
    if (!done) {
        return recordError();
    }
    ClearLastError();
    sent = static_cast<LONG>(*done);
    return result(serial::kOk);
}

BYTE cSerialPort::Read(char* text, size_t textSize, LONG& received) {
    if (text != nullptr) {
        std::memset(text, ' ', textSize);
    }
    received = 0;
    if (M_ISOPEN == 0) {
        return result(serial::kNotOpen);
    }
    // One copy serves the whole read, so the buffer size and the silence limit belong together
    // even if the timings are changed meanwhile.
    const SerialTimings t = serialTimings();
    std::string buf(t.readBytes, '\0');
    const auto start = std::chrono::steady_clock::now();
    const auto got = port_.read(buf.data(), buf.size());
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!got) {
        return recordError();
    }
    ClearLastError();
    // An empty read that came back sooner than silenceMs is not silence: it returns kOk with
    // received 0.
    if (*got == 0 && waited >= std::chrono::milliseconds(t.silenceMs)) {
        return result(serial::kNothingReceived);
    }
    if (text != nullptr) {
        // With 30 bytes arrived and room for 20, 20 are copied and received is still 30, so
        // callers must not use it as an index unchecked.
        std::memcpy(text, buf.data(), std::min(*got, textSize));
    }
    received = static_cast<LONG>(*got);
    return result(serial::kOk);
}

void cSerialPort::Flush() {
    if (M_ISOPEN == 0) {
        result(serial::kNotOpen);
        return;
    }
    port_.drain();
}

void cSerialPort::Close() {
    if (M_ISOPEN != 0) {
        port_.close();
    }
    Init();
}

rt::FixedText<100> cSerialPort::LastErrorText() const {
    if (M_LASTWINAPIERRORCODE == 0) {
        return {};
    }
    return rt::FixedText<100>("#" + std::to_string(M_LASTWINAPIERRORCODE) + " -- " +
                              std::string(M_LASTWINAPIERRORMSG.view()));
}

}  // namespace qm::scale
