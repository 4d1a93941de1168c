#pragma once
// The scale models the drivers know, their vendors and what each driver class offers, as
// tables: a model code is a vendor bit plus an index (70 = Kestrelon 64 + 6), and a driver
// class is one row of settings that its operations read.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::scale {

struct Vendor {
    uint32_t bit;
    std::string_view name;
    std::string_view code;  // heads the model tag of a reading
};

// The set of driver objects that serves a model: one per scale slot (the USB scale's one for
// all slots).
enum class DriverFamily { None, R358, R465, Ktp, Ombrevale, Usb, Varnholt, Grisdale };

// Everything the suite says of one model code, in one row: its names, its default maximum,
// its text in a choice list, and how the station binds it.
struct Model {
    uint32_t code;
    std::string_view name;         // empty: a class code with no model of its own (67, KTP-9)
    std::string_view description;
    double defaultMaxPounds;
    std::string_view choiceText;  // empty: not offered as a choice
    DriverFamily family;          // None: the station binds no driver for it
    uint32_t classCode;           // the driver class the binding keeps
    bool setsModel;               // the bound driver is told the model code
};

// The vendor of the first vendor bit present in the code (tested from 64 up); null for none.
const Vendor* vendorOf(uint32_t modelCode);
// The model row of a code; null for a code without a model (67, the KTP-9 class code).
const Model* modelOf(uint32_t modelCode);
// The row of any code the station can bind (67 included); null for a code it cannot.
const Model* bindableModel(uint32_t modelCode);
// Every row, for the checks that each code named elsewhere has one.
std::span<const Model> allModels();
// The describing text of a selectable model (" R461 Postal Shipping Scale"); nothing for a
// code without one.
std::optional<std::string_view> modelChoiceText(uint32_t modelCode);

struct LineOption {
    std::string_view text;
    uint8_t parity;
    uint8_t byteSize;
};

// How a class treats the model the user types in.
enum class UserModelRule { Blank, Ignore, KeepLongerThanThree };
// When a class calls its assumed model unconfirmed.
enum class UnconfirmedRule { Never, UnlessAssumed, WhileAssumed };

struct DriverClass {
    uint32_t classCode;
    uint32_t defaultModel;
    // Models the class may assume; any other code becomes the default model.
    std::span<const uint32_t> models;
    uint32_t minBaud, maxBaud, defaultBaud;
    std::span<const LineOption> lineOptions;
    uint8_t stopBits;  // 0 one, 2 two
    bool canZero;
    bool canCalibrate;
    bool userMaximum;            // takes a user maximum above the model's own
    bool resetUserMaxOnDefault;  // choosing the default model drops the user maximum
    UserModelRule userModel;
    UnconfirmedRule unconfirmedModel;
    uint32_t unconfirmedCode;  // the code the unconfirmed rule compares with
    bool maxWeightUnconfirmed;
    int32_t propertyBits;  // fixed property bits
    bool highResolution;   // adds kHighResolutionMode in precision mode, else kPostalMode
};

namespace classes {
extern const DriverClass kNoScale;
extern const DriverClass kKestrelonKtp;
extern const DriverClass kKestrelonR465;
extern const DriverClass kKestrelonR358;
extern const DriverClass kOmbrevaleR358;
extern const DriverClass kGrisdale;
extern const DriverClass kVarnholt;
extern const DriverClass kOmbrevaleR358Usb;
}  // namespace classes

// Weight format codes of a reading.
namespace format {
inline constexpr uint8_t kPounds = 1;
inline constexpr uint8_t kPoundsOunces = 2;
inline constexpr uint8_t kOunces = 3;
inline constexpr uint8_t kGrams = 4;
inline constexpr uint8_t kKilograms = 5;
}  // namespace format

// A weight in pounds from its texts by format code; 0 for an unknown code. Texts that are
// not numbers count as 0.
double ReadingToPounds(uint8_t formatCode, std::string_view weight, std::string_view ounces);

}  // namespace qm::scale
