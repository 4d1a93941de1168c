// Table handlers of Parcel Select and Parcel Select Lightweight (mail classes 213, 214), with
// the Ground cubic handler that the library also exports as HANDLER::PARCELSELECT:CUBIC.

#include "tariffcore/core/table_reading.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using P = CodeParam;

constexpr ZoneColumns kMachDndcZones{
    {"POSTAGE:MACH:Z12", "POSTAGE:MACH:Z3", "POSTAGE:MACH:Z4", "POSTAGE:MACH:Z5"}, 5};
constexpr ZoneColumns kNonMachDndcZones{
    {"POSTAGE:NMACH:Z12", "POSTAGE:NMACH:Z3", "POSTAGE:NMACH:Z4", "POSTAGE:NMACH:Z5"}, 5};

// Destination entry; the DSCF price of machinable parcels is split by sort from RATE027 on.
// DNDC parcels have prices up to zone 5 only; every combination not listed has no price.
constexpr ColumnRule kDestinationEntryRules[] = {
    {.preparation = {404}, .entry = {604}, .column = "POSTAGE:MACH:DDU"},
    {.preparation = {404}, .entry = {603}, .last_rate_case = 26, .column = "POSTAGE:MACH:DSCF"},
    {.preparation = {404},
     .sort = {509},
     .entry = {603},
     .first_rate_case = 27,
     .column = "POSTAGE:MACH:DSCF_5D"},
    {.preparation = {404},
     .sort = {517},
     .entry = {603},
     .first_rate_case = 27,
     .column = "POSTAGE:MACH:DSCF_SCF"},
    {.preparation = {404}, .entry = {602}, .zoned = &kMachDndcZones},
    {.preparation = {405}, .entry = {604}, .column = "POSTAGE:NMACH:DDU"},
    {.preparation = {405}, .sort = {509}, .entry = {603}, .column = "POSTAGE:NMACH:5DIG"},
    {.preparation = {405}, .sort = {510}, .entry = {603}, .column = "POSTAGE:NMACH:3DIG"},
    {.preparation = {405}, .entry = {602}, .zoned = &kNonMachDndcZones},
};

// Lightweight: by sort and entry; 0.0 where the table has no price for the combination.
constexpr ColumnRule kLightweightMachinable3DigitRules[] = {
    {.sort = {517}, .entry = {604, 603, 602}},
    {.sort = {517}, .entry = {601}},
};
constexpr ColumnRule kLightweight3DigitRules[] = {
    {.sort = {517}, .entry = {604}},
    {.sort = {517}, .entry = {603}, .column = "POSTAGE:3DIG:DSCF"},
    {.sort = {517}, .entry = {602}, .column = "POSTAGE:3DIG:DNDC"},
    {.sort = {517}, .entry = {601}},
};
constexpr ColumnRule kLightweightRules[] = {
    {.sort = {509}, .entry = {604}, .column = "POSTAGE:5DIG:DDU"},
    {.sort = {509}, .entry = {603}, .column = "POSTAGE:5DIG:DSCF"},
    {.sort = {509}, .entry = {602}, .column = "POSTAGE:5DIG:DNDC"},
    {.sort = {509}, .entry = {601}},
    {.sort = {515}, .entry = {604, 603}},
    {.sort = {515}, .entry = {602}, .column = "POSTAGE:NDC:DNDC"},
    {.sort = {515}, .entry = {601}, .column = "POSTAGE:NDC:NONE"},
    {.sort = {516, 506}, .entry = {604, 603, 602}},
    {.sort = {516, 506}, .entry = {601}, .column = "POSTAGE:MIX:NONE"},
};

constexpr ColumnMap kDestinationEntry{.rules = {kDestinationEntryRules}, .unlisted_is_zero = true};
constexpr ColumnMap kLightweightMachinable{
    .rules = {kLightweightMachinable3DigitRules, kLightweightRules}, .order = {P::Sort, P::Entry}};
constexpr ColumnMap kLightweight{.rules = {kLightweight3DigitRules, kLightweightRules},
                                 .order = {P::Sort, P::Entry}};

constexpr KeySpec kWeight{"WEIGHT", KeySource::LookupValue};

constexpr TableGeneration kParcelSelectTables[] = {
    {507,
     14,
     "PrclSel$DestEntry",
     " [Parcel Select:Destination Entry]",
     {kWeight},
     &kDestinationEntry},
    {507,
     27,
     "PrclSel$027$DestEntry",
     " [Parcel Select:Destination Entry]",
     {kWeight},
     &kDestinationEntry},
    {508, 14, "PrclSel$NdcPrst", " [PrclSelNdcPrst]", {kWeight}, &kZoneMapShort},
    {509, 14, "PrclSel$OndcPrst", " [PrclSelOndcPrst]", {kWeight}, &kZoneMapShort},
    {510, 14, "PrclSel$NonPrst", " [PrclSelNonPrst]", {kWeight}, &kZoneMapShort},
    {511, 14, "PrclSel$LiteMach", " [PrclSelLiteMach]", {kWeight}, &kLightweightMachinable},
    {512, 14, "PrclSel$LiteIrreg", " [PrclSelLiteIrreg]", {kWeight}, &kLightweight},
    {517, 14, "PSLW$017$CommPrcl", " [PrclSelLiteCommercial]", {kWeight}, &kLightweight},
    // Ground cubic pieces, keyed by the cubic tier; kept last, see kCubicHandler.
    {518,
     14,
     "PrclSel$Grnd$Cubic",
     " [PrclSel:Grnd:Cubic]",
     {{{"TIER", KeySource::LookupTier}}},
     &kZoneMapLong},
};

const TableGenerationHandler kHandler(kParcelSelectTables);
const TableHandlerRegistration kRegistration({213, 214}, kHandler);

// The exported cubic handler serves the cubic table alone.
const TableGenerationHandler kCubicHandler(
    std::span<const TableGeneration>(kParcelSelectTables).last(1));

}  // namespace
}  // namespace qm::tariff

uint8_t HANDLER__PARCELSELECT_CUBIC(TYPRTQUERYDATA* query) {
    return query != nullptr && qm::tariff::kCubicHandler.Handle(*query) ? 1 : 0;
}
