/*
 * Answers three questions from constant tables: what a model code means, which settings a driver
 * class works with, and how many pounds a reading's texts stand for. Each lookup scans its table
 * from the top and returns a pointer or view into static data, so callers own nothing and must
 * test for null. The same model table serves two purposes: modelOf skips rows without a name,
 * bindableModel skips rows without a driver family, and modelChoiceText builds on modelOf. The
 * driver class rows refer back to it, as each default model and each code in a class's list has a
 * row there.
 */
#include "weighstation/drivers/scale_models.hpp"

#include "common/scale_reading.h"
#include "platform/runtime/text.hpp"

namespace qm::scale {

namespace {

// The order matters: vendorOf stops at the first bit it finds, so a code with several vendor bits
// goes to the lowest one.
constexpr Vendor kVendors[] = {
    {64, "Kestrelon", "KN"}, {128, "Grisdale", "GD"}, {256, "Tarrow", "TW"},
    {512, "Varnholt", "VH"}, {1024, "Oskerby", "OB"}, {2048, "Ombrevale", "OV"},
};

using F = DriverFamily;
// clang-format off
constexpr Model kModels[] = {
//   code  name           description                       max  choice text                                 family        class setsModel
    {0,    "No Scale",    "",                               0,   "",                                         F::None,      0,    false},
    {65,   "R358",        "Desktop Mail Scale",             10,  "",                                         F::R358,      65,   false},
    {66,   "R465",        "Counter Mail Scale",             70,  "",                                         F::R465,      66,   false},
    {67,   "",            "",                               0,   "",                                         F::Ktp,       67,   false},
    {68,   "R400-Series", "Postal Weight Classifier",       70,  " R400-Series",                             F::None,      0,    false},
    {69,   "R500-Series", "Weight Classifier",              70,  " R500-Series",                             F::None,      0,    false},
    {70,   "R461",        "Postal Shipping Scale",          70,  " R461 Postal Shipping Scale",              F::Ktp,       67,   true},
    {129,  "Unspecified", "Parcel Shipping Scale",          150, "",                                         F::Grisdale,  129,  true},
    {130,  "Loadway",     "Parcel Shipping Scale",          150, " Loadway - Parcel Shipping Scale",         F::Grisdale,  129,  true},
    {131,  "Brevant",     "Parcel Shipping Scale",          150, " Brevant - Parcel Shipping Scale",         F::Grisdale,  129,  true},
    {513,  "VQ-Series",   "Parcel Shipping Scale",          150, "",                                         F::Varnholt,  513,  true},
    {514,  "VQ-A",        "High-Resolution Shipping Scale", 150, " VQ-A - High-Resolution Shipping Scale",   F::Varnholt,  513,  true},
    {515,  "VQ-B",        "Parcel Shipping Scale",          150, " VQ-B - Parcel Shipping Scale",            F::Varnholt,  513,  true},
    {516,  "VQ-D",        "Roller-Top Parcel Scale",        250, " VQ-D - Roller-Top Parcel Scale",          F::Varnholt,  513,  true},
    {517,  "VQ-C",        "Small Parcel Scale",             30,  " VQ-C - Small Parcel Scale",               F::Varnholt,  513,  true},
    {2049, "R358OV",      "RS232 (COM-Port) Scale",         10,  "",                                         F::Ombrevale, 2049, false},
    {2050, "R358 USB",    "USB Scale",                      10,  "",                                         F::Usb,       2050, false},
};
// clang-format on

constexpr LineOption kThreeOptions[] = {
    {" Even Parity -- 7 bits", 2, 7},
    {" Odd Parity -- 7 bits", 1, 7},
    {" No Parity -- 8 bits", 0, 8},
};
constexpr LineOption kNoParity8[] = {{" No Parity -- 8 bits", 0, 8}};
constexpr LineOption kOddParity7[] = {{" Odd Parity -- 7 bits", 1, 7}};

// 67 is left out because it is the class code and has no name to show. A code outside the list,
// such as 5, becomes the default model 68.
constexpr uint32_t kKtpModels[] = {68, 69, 70};
// 129 need not be listed, since it is the default that every unlisted code falls back to; the same
// goes for 513 below.
constexpr uint32_t kGrisdaleModels[] = {130, 131};
constexpr uint32_t kVarnholtModels[] = {514, 515, 516, 517};

}  // namespace

// Tests a bit rather than comparing the whole code, so the index in the low bits plays no part: 70
// is 64 + 6 and gives Kestrelon. An index must therefore stay below 64, or it would set a vendor
// bit itself. Code 3 has none and gives null.
const Vendor* vendorOf(uint32_t modelCode) {
    for (const auto& v : kVendors) {
        if ((modelCode & v.bit) != 0) {
            return &v;
        }
    }
    return nullptr;
}

std::span<const Model> allModels() {
    return kModels;
}

// Differs from modelOf in both directions: 67 is found here although it has no name, while 68 and
// 69 have names but give null because their family is None.
const Model* bindableModel(uint32_t modelCode) {
    for (const auto& m : kModels) {
        if (m.code == modelCode) {
            return m.family == DriverFamily::None ? nullptr : &m;
        }
    }
    return nullptr;
}

// Code 0 does have a row, "No Scale", so it is not null here.
const Model* modelOf(uint32_t modelCode) {
    for (const auto& m : kModels) {
        if (m.code == modelCode) {
            return m.name.empty() ? nullptr : &m;
        }
    }
    return nullptr;
}

// Nothing is returned both for an unknown code and for a known model without a choice text, such
// as 65. The leading space belongs to the text, which lets a vendor name be put directly before
// it.
std::optional<std::string_view> modelChoiceText(uint32_t modelCode) {
    const Model* m = modelOf(modelCode);
    if (m == nullptr || m->choiceText.empty()) {
        return std::nullopt;
    }
    return m->choiceText;
}

namespace classes {
using enum UserModelRule;
using enum UnconfirmedRule;
// Fixed only in rows whose highResolution is false. The high-resolution rows leave this bit out,
// because there the mode bit depends on the precision mode.
constexpr int32_t kPostal = property::kPostalMode;
constexpr int32_t kZeroHiRes = property::kCanZero | property::kHighResolutionCapable;
constexpr int32_t kZeroCalibrateHiRes = kZeroHiRes | property::kCanCalibrate;
// clang-format off
//                                 class default models          baud: min    max    default options      stop  zero   calib  userMax resetMax userModel   unconfirmed  code maxUnconf props  hiRes
const DriverClass kNoScale         {0,    0,    {},              0,     0,     0,     {},           0, false, false, false, false, Blank,     Never,         0,  false, 0,     false};
// The one row whose class code (67) differs from its default model (68). Only 70 counts as a
// confirmed model; 68 and 69 stay unconfirmed.
const DriverClass kKestrelonKtp    {67,   68,   kKtpModels,      2400,  19200, 9600,  kThreeOptions, 0, true,  false, true,  false, KeepLongerThanThree, UnlessAssumed, 70, true, kZeroHiRes, true};
const DriverClass kKestrelonR465   {66,   66,   {},              9600,  9600,  9600,  kNoParity8,   0, true,  true,  false, false, Blank,     Never,         0,  false, kZeroCalibrateHiRes, true};
const DriverClass kKestrelonR358   {65,   65,   {},              2400,  2400,  2400,  kNoParity8,   0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
const DriverClass kOmbrevaleR358   {2049, 2049, {},              2400,  2400,  2400,  kNoParity8,   0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
// The model is unconfirmed as long as the default 129 is assumed, so setting 130 or 131 confirms
// it.
const DriverClass kGrisdale        {129,  129,  kGrisdaleModels, 9600,  9600,  9600,  kOddParity7,  2, false, false, false, true,  Ignore,    WhileAssumed,  129, false, kPostal,   false};
const DriverClass kVarnholt        {513,  513,  kVarnholtModels, 2400,  19200, 9600,  kThreeOptions, 0, true,  false, true,  true,  Ignore,    WhileAssumed,  513, false, kZeroHiRes, true};
const DriverClass kOmbrevaleR358Usb{2050, 2050, {},              0,     0,     0,     {},           0, false, false, false, false, Blank,     Never,         0,  false, kPostal,    false};
// clang-format on
}  // namespace classes

// The ounces text counts only for kPoundsOunces: "1" and "8" give 1 + 8/16 = 1.5. One kilogram
// gives 1000 / 453.59237, about 2.2046.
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
            // An unknown format looks the same as an empty scale, so a caller that must tell them
            // apart has to check the format code.
            return 0;
    }
}

}  // namespace qm::scale
