#pragma once
// cScaleDriver: what every scale slot's driver has in common: its serial port, the input
// buffer of characters from the scale, the slot's settings, the latest reading record, the
// model it assumes, its limits and latched hardware errors, and the operations the scale
// service calls (open on a port, read, describe, zero). The operations that differ per driver
// are virtual; what differs only in values reads the driver's class row (scale_models.hpp).
// Every failure is reported in the reading record, never shown.
//
// Threads: nothing in a driver locks, so one thread at a time uses an object. The window
// thread opens, configures and zeroes it; a poll's ReadScale runs on a worker thread (the
// service's main window), and so do the calibration dialogue's steps. The program starts no
// other use of the driver until that worker's result is taken in on the window thread.
// The ServiceLink is asked from the reading thread, so its answers must be safe to give there.
//
//   cKestrelonKTPDriver d;
//   d.AssignScaleNo(1);
//   if (d.OpenDriver(&gss, sizeof gss) == 0) d.ReadScale(sizeof rec, &rec);

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/scale_reading.h"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"
#include "weighstation/drivers/scale_models.hpp"
#include "weighstation/drivers/serial_port.hpp"

namespace qm::scale {

using REAL = double;

QM_PACKED_BEGIN
// A slot's scale settings (74 bytes, version 1).
struct GSS {
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    uint8_t SCALENO;
    rt::FixedText<60> SCALETITLE;
    uint8_t PORTCODENO;
    uint32_t BAUDRATE;
    uint8_t BYTESIZE;
    uint8_t PARITY;
    uint8_t STOPBIT;
};
QM_PACKED_END
QM_GROUP_SIZE(GSS, 74);
QM_GROUP_AT(GSS, SCALETITLE, 6, 60);
QM_GROUP_AT(GSS, PORTCODENO, 66, 1);
QM_GROUP_AT(GSS, STOPBIT, 73, 1);

// What the drivers need of the scale service: whether a poll may read now, whether precision
// readings are asked for, and which postal clients are registered.
class ServiceLink {
  public:
    virtual ~ServiceLink() = default;
    virtual bool PollInProgress() const = 0;
    virtual bool IsPrecisionMode() const = 0;
    virtual std::string PostalClientList() const = 0;
};

// Plain values; the default link of a process reads whenever asked, in postal mode.
struct FixedServiceLink : ServiceLink {
    bool pollInProgress = true;
    bool precisionMode = false;
    std::string postalClients;
    bool PollInProgress() const override { return pollInProgress; }
    bool IsPrecisionMode() const override { return precisionMode; }
    std::string PostalClientList() const override { return postalClients; }
};

ServiceLink& serviceLink();
// Installs the program's link (null brings back the default); returns the previous one.
ServiceLink* useServiceLink(ServiceLink* link);

// The drivers' waits between a command and its answer. The default sleeps; tests shorten it.
using PauseHook = std::function<void(int milliseconds)>;
PauseHook setPauseHook(PauseHook hook);

class cScaleDriver {
  public:
    explicit cScaleDriver(const DriverClass& row);
    virtual ~cScaleDriver() = default;
    cScaleDriver(const cScaleDriver&) = delete;
    cScaleDriver& operator=(const cScaleDriver&) = delete;

    // ---- The method table ----
    virtual BYTE IsUsbDevice() { return 0; }
    virtual BYTE ReadUsbScale(size_t size, SCALEREADING* out);
    virtual BYTE IsDevicePresent() { return 0; }
    virtual BYTE ConnectUsb(BYTE /*mode*/) { return 0; }
    virtual BYTE FirstLineOption(std::string& text, BYTE& parity, BYTE& byteSize);
    virtual BYTE NextLineOption(std::string& text, BYTE& parity, BYTE& byteSize);
    virtual BYTE StopBits() { return row_.stopBits; }
    virtual void IdentifyScale() {}
    virtual void TakeReading() { ReadProtocol(); }
    virtual BYTE IsModelUnconfirmed();
    virtual void SetModelCode(ULONG modelCode);
    virtual void SetUserSuppliedModel(std::string_view text);
    virtual REAL GetMaxWeight(BYTE& userValue);
    virtual BYTE IsMaxWeightUnconfirmed() { return row_.maxWeightUnconfirmed ? 1 : 0; }
    virtual void SetUserMaxWeight(REAL pounds);
    virtual LONG PropertyBits();
    virtual void ReadProtocol() {}
    virtual void ZeroScale() {}
    virtual void Calibrate() {}
    virtual BYTE UsesFrameProtocol() { return 0; }
    virtual BYTE NotImplemented();

    // ---- The scale service's operations ----
    virtual BYTE AssignScaleNo(BYTE slot);
    BYTE OpenDriver(const GSS* gss, size_t size);
    void CloseDriver();
    void RequestReopen() { M_RESETCOMMREQUESTED = 1; }
    // Reopens the port of the slot's settings and identifies the scale again (which also
    // clears the latched hardware errors). A port that cannot be opened keeps the settings:
    // the scale counts as away and every poll tries it again.
    void ReopenDriver();
    // The settings' port is gone (the scale is unplugged or not yet plugged in): keeps the
    // settings and reports the scale as away until a poll finds it again.
    void AwaitLine(const GSS& specs);
    // The scale's line went away; its settings are kept and every poll tries them again.
    bool IsAway() const { return lineAway_; }
    // The device of the port the slot is set up on; empty when none.
    std::string PortDevice() const;
    BYTE ReadScale(size_t size, SCALEREADING* out);
    void GetReadingCopy(size_t size, SCALEREADING* out);
    void ResetUserSettings();
    ULONG FirstBaud();
    ULONG NextBaud();
    BYTE CurrentPort() const { return M_CURRCOMMPORT; }
    ULONG CurrentBaud() const { return M_CURRBAUDRATE != 0 ? M_CURRBAUDRATE : M_DEFAULTBAUD; }
    BYTE CurrentParity() const { return M_CURRPARITY; }
    BYTE HasZeroCapability() const { return M_HASZEROCAPABILITY; }
    BYTE HasCalibrateCapability() const { return M_HASCALIBRATECAPABILITY; }
    BYTE HasHardwareError() const;
    rt::FixedText<200> PortDescription();
    rt::FixedText<200> PortSettingsText();
    rt::FixedText<100> LastCommErrorText() const { return M_COMMIO.LastErrorText(); }
    void SetUserName(std::string_view name);
    rt::FixedText<40> GetUserName() const { return M_USERNAME; }
    rt::FixedText<60> GetCommercialName() const { return M_COMMERCIALNAME; }
    ULONG GetAssumedCode() const { return M_SCALEMODELASSUMEDCODE; }
    BYTE GetScaleNo() const { return M_SCALENO; }
    rt::FixedText<20> ModelName(BYTE& userSupplied, BYTE shortName);
    rt::FixedText<30> ModelTag();
    rt::FixedText<100> ModelDescription(ULONG modelCode, BYTE current);
    static rt::FixedText<60> VendorName(ULONG modelCode);
    static rt::FixedText<10> VendorCode(ULONG modelCode);

    // ---- The input buffer ----
    static constexpr LONG kInputLimit = 3000;
    void AppendInput(std::string_view text, LONG count);
    void DiscardInputThrough(LONG position);
    void ClearInput() { M_INPBUFFCHARCOUNT = 0; }
    std::string_view Input() const { return {M_INPUTBUFFER.data(), size_t(M_INPBUFFCHARCOUNT)}; }
    void Pause(LONG milliseconds);

    // ---- Fields ----
    rt::FixedText<4000> M_INPUTBUFFER;
    LONG M_INPBUFFCHARCOUNT = 0;
    cSerialPort M_COMMIO;
    GSS M_GRPSCALESPECS{};
    CPD M_GRPCOMMPORTDEF{};
    SCALEREADING M_GRP_WEIGHTREADING{};
    ULONG M_SCALEMODELCLASSCODE = 0;
    ULONG M_SCALEMODELASSUMEDCODE = 0;
    rt::FixedText<12> M_SCALEMODELASSUMEDNAME;
    rt::FixedText<12> M_USERSUPPLIEDSCALEMODEL;
    BYTE M_SCALENO = 0;
    rt::FixedText<60> M_COMMERCIALNAME;
    rt::FixedText<40> M_USERNAME;
    BYTE M_MODELIDENTIFIED = 0;
    BYTE M_CURRCOMMPORT = 0;
    ULONG M_CURRBAUDRATE = 0;
    BYTE M_CURRPARITY = 0;
    ULONG M_MINBAUD = 0;
    ULONG M_MAXBAUD = 0;
    ULONG M_DEFAULTBAUD = 0;
    ULONG M_BAUDTMPVAL = 0;
    LONG M_PARITYTMPCOUNT = 0;
    BYTE M_HASZEROCAPABILITY = 0;
    BYTE M_HASCALIBRATECAPABILITY = 0;
    REAL M_DEFAULTMAXWEIGHT = 0;
    REAL M_USERSUPPLIEDMAXWEIGHT = 0;
    REAL M_OVERWEIGHTLIMIT = 0;
    BYTE M_INITIALZEROERRORDETECTED = 0;
    BYTE M_CALIBRATIONERRORDETECTED = 0;
    BYTE M_FIRMWAREERRORDETECTED = 0;
    BYTE M_OTHERHARDWAREPROBLEM = 0;
    LONG M_TIMEOUTCOUNT = 0;
    LONG M_COMMIOERRORCOUNT = 0;
    BYTE M_TIMERSIGNALINPROGRESS = 1;
    BYTE M_RESETCOMMREQUESTED = 0;
    BYTE M_WIZARDISOPERATING = 0;
    BYTE M_CALIBRATIONINPROGRESS = 0;

  protected:
    // The outcome of one command exchange.
    enum class Answer { Received, NoAnswer, ReadError };
    // Writes the command (none when empty), pauses, then reads up to maxChars into got.
    Answer Exchange(std::string_view command, LONG pauseMs, size_t maxChars, std::string& got);
    // The record after a failed exchange: a read error gives 7 and 0x1000000 with the
    // device that went away; no answer 1 and 0x3000000.
    void reportFailure(Answer answer);
    // "Z\r" between two flushes, with the pauses the scales need around it.
    void sendZeroCommand();
    // Cuts the first message from the start character to the end character (parity bits
    // ignored) out of the input buffer, at most maxChars long; empty when there is none.
    std::string extractMessage(char startChar, char endChar, size_t maxChars);
    // Latches the first hardware error of the flags in the order initial zero, calibration,
    // firmware, other.
    void latchHardwareError(int32_t flags);
    void fillIdentity(SCALEREADING& r);
    bool anyLatchedError() const { return HasHardwareError() != 0; }
    bool precisionMode() const { return serviceLink().IsPrecisionMode(); }
    const DriverClass& Row() const { return row_; }
    void applyModel(ULONG modelCode);

  private:
    // A poll of a scale that went away or was asked to reopen: it tries the port again and,
    // once the scale answers, reads it.
    void Recover();
    bool needsRecovery() const;
    void reportAway();
    std::string fullModelName(BYTE& userSupplied, BYTE shortName) const;
    BYTE LineOption(size_t index, std::string& text, BYTE& parity, BYTE& byteSize);
    const DriverClass& row_;
    bool lineAway_ = false;
};

// Copies a record into the caller's, at most size bytes of it.
void copyReading(const SCALEREADING& from, size_t size, SCALEREADING* to);

}  // namespace qm::scale
