#pragma once
// cSerialPort: one scale's serial port, COM1 to COM9, opened by number with a port definition
// (CPD), set with line settings (GCS), written with command texts and read with the scale
// service's time-outs. Every call keeps a result code (the codes of platform/serial/port.hpp)
// and the system's last error; it never shows a message. The devices behind the port numbers
// come from the process's port names (platform/serial/port_names.hpp). One thread only.
//
//   cSerialPort port;
//   CPD cpd{1, 13, 1, 9600, 8, 0, 0};
//   if (port.Open(&cpd, sizeof cpd, 0) == 0) port.Write("W\r", 2, sent);

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"
#include "platform/serial/port.hpp"

namespace qm::scale {

using BYTE = uint8_t;
using LONG = int32_t;
using ULONG = uint32_t;

QM_PACKED_BEGIN
// Port definition (13 bytes): parity 0 none, 1 odd, 2 even; stop bits 0 one, 1 one and a
// half, 2 two.
struct CPD {
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    uint8_t PORTCODENO;
    uint32_t BAUDRATE;
    uint8_t BYTESIZE;
    uint8_t PARITY;
    uint8_t STOPBITS;
};
// Line settings (112 bytes).
struct GCS {
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    uint32_t BAUDRATE;
    uint8_t BYTESIZE;
    uint8_t PARITY;
    uint8_t STOPBITS;
    rt::FixedText<100> FORMATTEDSTATE;
};
QM_PACKED_END
QM_GROUP_SIZE(CPD, 13);
QM_GROUP_AT(CPD, PORTCODENO, 5, 1);
QM_GROUP_AT(CPD, STOPBITS, 12, 1);
QM_GROUP_SIZE(GCS, 112);
QM_GROUP_AT(GCS, BAUDRATE, 5, 4);
QM_GROUP_AT(GCS, FORMATTEDSTATE, 12, 100);

// The read time-outs and sizes, process-wide. The defaults are the scale service's: a read
// waits 200 ms plus 1 ms per byte asked for, then takes what follows until the line is quiet
// for 2 ms; it asks for 2010 bytes; a read that waited 50 ms and brought nothing is "nothing
// received". Tests shorten them.
struct SerialTimings {
    serial::CommTimeouts normal{2, 1, 200, 0, 0};
    uint32_t readBytes = 2010;
    uint32_t silenceMs = 50;
};
SerialTimings serialTimings();
void useSerialTimings(const SerialTimings& timings);

class ScopedSerialTimings {
  public:
    explicit ScopedSerialTimings(const SerialTimings& t) : previous_(serialTimings()) {
        useSerialTimings(t);
    }
    ~ScopedSerialTimings() { useSerialTimings(previous_); }
    ScopedSerialTimings(const ScopedSerialTimings&) = delete;
    ScopedSerialTimings& operator=(const ScopedSerialTimings&) = delete;

  private:
    SerialTimings previous_;
};

class cSerialPort {
  public:
    static constexpr LONG kMaxWrite = 2019;

    cSerialPort() { Init(); }

    void Init();
    void ClearLastError();
    // "COM1" to "COM9"; blank for any other number.
    static rt::FixedText<20> PortName(BYTE portNo);
    // Opens and sets up the port; with openOnly the line stays as the system had it.
    BYTE Open(const CPD* cpd, size_t size, BYTE openOnly);
    BYTE SetTimeouts(BYTE immediate);
    BYTE SetLineSettings(const GCS* gcs, size_t size);
    // Sends the first count bytes of text (at most kMaxWrite).
    BYTE Write(std::string_view text, LONG count, LONG& sent);
    // One read into the caller's text of textSize characters (blanked first, cut to its
    // size); received is the count that arrived, which may exceed textSize.
    BYTE Read(char* text, size_t textSize, LONG& received);
    void Flush();
    BYTE IsOpen() const { return M_ISOPEN; }
    void Close();
    rt::FixedText<100> LastErrorText() const;

    BYTE M_ISOPEN = 0;
    BYTE MI_PORTCODENO = 0;
    ULONG MI_BAUDRATE = 0;
    BYTE MI_BYTESIZE = 0;
    BYTE MI_PARITY = 0;
    BYTE MI_STOPBITS = 0;
    LONG M_FILEHANDLE = 0;
    BYTE M_MYLASTERRRETURNCODE = 0;
    ULONG M_LASTWINAPIERRORCODE = 0;
    rt::FixedText<255> M_LASTWINAPIERRORMSG;

  private:
    BYTE result(BYTE code) { return M_MYLASTERRRETURNCODE = code; }
    // Keeps the system's last error; the result is 20.
    BYTE recordError();
    serial::Port port_;
};

}  // namespace qm::scale
