#pragma once
// The scale reading record (369 bytes): one scale slot's state and last reading, in the one
// layout that the scale drivers fill, the scale service publishes through the bridge's scale
// area (switchboard/switchboard.h, SCA) and every reader interprets. Packed little-endian,
// read by separately built programs, so every offset is checked.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

QM_PACKED_BEGIN

// SCALEREADING: one scale slot's state and last reading (369 bytes). The weight fields from
// WEIGHTFORMATCODE on mean something only when holdsWeight() (reading code 3 or 4).
struct SCALEREADING {
    static constexpr int32_t kSize = 369;
    uint8_t SCALENO;
    uint8_t ISCONNECTEDSCALE;
    qm::rt::FixedText<30> SCALEMODELDESCR;
    qm::rt::FixedText<60> SCALETITLE;
    uint8_t SCALEIDENTIFICATION;
    uint8_t READINGCODE;
    int32_t SCALEPROPERTIES;
    int32_t SCALESTATUS;
    uint8_t WEIGHTFORMATCODE;
    qm::rt::FixedText<20> POUNDSPARTREADING;
    qm::rt::FixedText<10> OUNCESPARTREADING;
    double CONVERTEDDECIMALPOUNDS;
    double MAXWEIGHT;
    int32_t GWR_SPARE1;
    int32_t GWR_SPARE2;
    int32_t GWR_SPARE3;
    int32_t GWR_SPARE4;
    int32_t GWR_SPARE5;
    qm::rt::FixedText<200> GWR_SPARE6;
};

QM_PACKED_END

QM_GROUP_SIZE(SCALEREADING, SCALEREADING::kSize);
QM_GROUP_AT(SCALEREADING, SCALENO, 0, 1);
QM_GROUP_AT(SCALEREADING, ISCONNECTEDSCALE, 1, 1);
QM_GROUP_AT(SCALEREADING, SCALEMODELDESCR, 2, 30);
QM_GROUP_AT(SCALEREADING, SCALETITLE, 32, 60);
QM_GROUP_AT(SCALEREADING, SCALEIDENTIFICATION, 92, 1);
QM_GROUP_AT(SCALEREADING, READINGCODE, 93, 1);
QM_GROUP_AT(SCALEREADING, SCALEPROPERTIES, 94, 4);
QM_GROUP_AT(SCALEREADING, SCALESTATUS, 98, 4);
QM_GROUP_AT(SCALEREADING, WEIGHTFORMATCODE, 102, 1);
QM_GROUP_AT(SCALEREADING, POUNDSPARTREADING, 103, 20);
QM_GROUP_AT(SCALEREADING, OUNCESPARTREADING, 123, 10);
QM_GROUP_AT(SCALEREADING, CONVERTEDDECIMALPOUNDS, 133, 8);
QM_GROUP_AT(SCALEREADING, MAXWEIGHT, 141, 8);
QM_GROUP_AT(SCALEREADING, GWR_SPARE1, 149, 4);
QM_GROUP_AT(SCALEREADING, GWR_SPARE6, 169, 200);

// A reading cleared as the runtime clears a group: numbers 0, texts blank.
inline void clearScaleReading(SCALEREADING& r) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.SCALEMODELDESCR.clear();
    r.SCALETITLE.clear();
    r.POUNDSPARTREADING.clear();
    r.OUNCESPARTREADING.clear();
    r.GWR_SPARE6.clear();
}

// The codes of the reading record by name, the one home of each: the drivers write them,
// the scale service, the scale client and the calculators read them.
namespace qm::scale {

// READINGCODE: what the last reading found.
namespace reading {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kNoResponse = 1;
inline constexpr uint8_t kIncorrectResponse = 2;
inline constexpr uint8_t kZeroFlagged = 3;
inline constexpr uint8_t kWeight = 4;
inline constexpr uint8_t kUnderZero = 5;
inline constexpr uint8_t kOverCapacity = 6;
inline constexpr uint8_t kHardwareError = 7;
inline constexpr uint8_t kPowerOff = 8;
}  // namespace reading

// SCALESTATUS: flags of the reading record.
namespace status {
inline constexpr int32_t kZero = 1;
inline constexpr int32_t kFrameWeight = 2;
inline constexpr int32_t kUnderZero = 4;
inline constexpr int32_t kOverCapacity = 8;
inline constexpr int32_t kUnsettled = 16;
inline constexpr int32_t kScaleState = 32;
inline constexpr int32_t kUsbPowerOff = 256;
inline constexpr int32_t kFirmwareError = 0x100000;
inline constexpr int32_t kCalibrationError = 0x200000;
inline constexpr int32_t kInitialZeroError = 0x400000;
inline constexpr int32_t kOtherHardware = 0x800000;
inline constexpr int32_t kReadError = 0x1000000;
inline constexpr int32_t kNoAnswer = 0x2000000;
inline constexpr int32_t kHardwareErrors =
    kFirmwareError | kCalibrationError | kInitialZeroError | kOtherHardware;
}  // namespace status

// SCALEPROPERTIES: what the scale can do (from the driver's model) and the mode it is in
// (from the scale service).
namespace property {
inline constexpr int32_t kCanZero = 1;
inline constexpr int32_t kCanCalibrate = 2;
inline constexpr int32_t kHighResolutionCapable = 16;
inline constexpr int32_t kPostalMode = 32;
inline constexpr int32_t kHighResolutionMode = 64;
inline constexpr int32_t kPrecisionNoPostalClient = 128;
inline constexpr int32_t kPostalClients = 256;
}  // namespace property

// A scale whose line went away (unplugged, switched off, its port closed) reads as a read
// error, reading code 7 with status kReadError, and names the device it is tried again on in
// the reserved text field GWR_SPARE6, so that every reader can say where it is missing.
inline bool isAway(const SCALEREADING& r) {
    return r.READINGCODE == reading::kHardwareError && (r.SCALESTATUS & status::kReadError) != 0;
}
inline void setAwayDevice(SCALEREADING& r, std::string_view device) {
    r.GWR_SPARE6 = device;
}
inline std::string awayDevice(const SCALEREADING& r) {
    return r.GWR_SPARE6.str();
}

// Whether the reading's weight fields hold a weight (a weight, or a zero the scale flagged).
inline bool holdsWeight(const SCALEREADING& r) {
    return r.READINGCODE == reading::kZeroFlagged || r.READINGCODE == reading::kWeight;
}

}  // namespace qm::scale
