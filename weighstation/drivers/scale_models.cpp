#include "weighstation/drivers/scale_models.hpp"

#include "common/scale_reading.h"
#include "platform/runtime/text.hpp"

namespace qm::scale {

namespace {

constexpr Vendor kVendors[] = {
    {64, "Kestrelon", "KN"}, {128, "Grisdale", "GD"}, {256, "Tarrow", "TW"},
    {512, "Varnholt", "VH"}, {1024, "Oskerby", "OB"}, {2048, "Ombrevale", "OV"},
};

constexpr Model kModels[] = {
    {0, "No Scale", "", 0},
    {65, "R358", "Desktop Mail Scale", 10},
    {66, "R465", "Counter Mail Scale", 70},
    {68, "R400-Series", "Postal Weight Classifier", 70},
    {69, "R500-Series", "Weight Classifier", 70},
    {70, "R461", "Postal Shipping Scale", 70},
    {129, "Unspecified", "Parcel Shipping Scale", 150},
    {130, "Loadway", "Parcel Shipping Scale", 150},
    {131, "Brevant", "Parcel Shipping Scale", 150},
    {513, "VQ-Series", "Parcel Shipping Scale", 150},
    {514, "VQ-A", "High-Resolution Shipping Scale", 150},
    {515, "VQ-B", "Parcel Shipping Scale", 150},
    {516, "VQ-D", "Roller-Top Parcel Scale", 250},
    {517, "VQ-C", "Small Parcel Scale", 30},
    {2049, "R358OV", "RS232 (COM-Port) Scale", 10},
    {2050, "R358 USB", "USB Scale", 10},
};

struct ChoiceText {
    uint32_t code;
    std::string_view text;
};
constexpr ChoiceText kChoiceTexts[] = {
    {70, " R461 Postal Shipping Scale"},
    {68, " R400-Series"},
    {69, " R500-Series"},
    {514, " VQ-A - High-Resolution Shipping Scale"},
    {515, " VQ-B - Parcel Shipping Scale"},
    {517, " VQ-C - Small Parcel Scale"},
    {516, " VQ-D - Roller-Top Parcel Scale"},
    {130, " Loadway - Parcel Shipping Scale"},
    {131, " Brevant - Parcel Shipping Scale"},
};

constexpr LineOption kThreeOptions[] = {
    {" Even Parity -- 7 bits", 2, 7},
    {" Odd Parity -- 7 bits", 1, 7},
    {" No Parity -- 8 bits", 0, 8},
};
constexpr LineOption kNoParity8[] = {{" No Parity -- 8 bits", 0, 8}};
constexpr LineOption kOddParity7[] = {{" Odd Parity -- 7 bits", 1, 7}};

constexpr uint32_t kKtpModels[] = {68, 69, 70};
constexpr uint32_t kGrisdaleModels[] = {130, 131};
constexpr uint32_t kVarnholtModels[] = {514, 515, 516, 517};

}  // namespace

const Vendor* vendorOf(uint32_t modelCode) {
    for (const auto& v : kVendors) {
        if ((modelCode & v.bit) != 0) {
            return &v;
        }
    }
    return nullptr;
}

const Model* modelOf(uint32_t modelCode) {
    for (const auto& m : kModels) {
        if (m.code == modelCode) {
            return &m;
        }
    }
    return nullptr;
}

std::optional<std::string_view> modelChoiceText(uint32_t modelCode) {
    for (const auto& c : kChoiceTexts) {
        if (c.code == modelCode) {
            return c.text;
        }
    }
    return std::nullopt;
}

namespace classes {
using enum UserModelRule;
using enum UnconfirmedRule;
constexpr int32_t kPostal = property::kPostalMode;
constexpr int32_t kZeroHiRes = property::kCanZero | property::kHighResolutionCapable;
constexpr int32_t kZeroCalibrateHiRes = kZeroHiRes | property::kCanCalibrate;
// clang-format off
//                                 class default models          baud: min    max    default options      stop  zero   calib  userMax resetMax userModel   unconfirmed  code maxUnconf props  hiRes
const DriverClass kNoScale         {0,    0,    {},              0,     0,     0,     {},           0, false, false, false, false, Blank,     Never,         0,  false, 0,     false};
const DriverClass kKestrelonKtp    {67,   68,   kKtpModels,      2400,  19200, 9600,  kThreeOptions, 0, true,  false, true,  false, KeepLongerThanThree, UnlessAssumed, 70, true, kZeroHiRes, true};
const DriverClass kKestrelonR465   {66,   66,   {},              9600,  9600,  9600,  kNoParity8,   0, true,  true,  false, false, Blank,     Never,         0,  false, kZeroCalibrateHiRes, true};
const DriverClass kKestrelonR358   {65,   65,   {},              2400,  2400,  2400,  kNoParity8,   0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
const DriverClass kOmbrevaleR358   {2049, 2049, {},              2400,  2400,  2400,  kNoParity8,   0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
const DriverClass kGrisdale        {129,  129,  kGrisdaleModels, 9600,  9600,  9600,  kOddParity7,  2, false, false, false, true,  Ignore,    WhileAssumed,  129, false, kPostal,   false};
const DriverClass kVarnholt        {513,  513,  kVarnholtModels, 2400,  19200, 9600,  kThreeOptions, 0, true,  false, true,  true,  Ignore,    WhileAssumed,  513, false, kZeroHiRes, true};
const DriverClass kOmbrevaleR358Usb{2050, 2050, {},              0,     0,     0,     {},           0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
// clang-format on
}  // namespace classes

double ReadingToPounds(uint8_t formatCode, std::string_view weight, std::string_view ounces) {
    constexpr double kGramsPerPound = 453.59237;
    const double w = rt::toNumber(weight);
    switch (formatCode) {
        case format::kPounds:
            return w;
        case format::kPoundsOunces:
            return w + rt::toNumber(ounces) / 16;
        case format::kOunces:
            return w / 16;
        case format::kGrams:
            return w / kGramsPerPound;
        case format::kKilograms:
            return w * 1000 / kGramsPerPound;
        default:
            return 0;
    }
}

}  // namespace qm::scale
