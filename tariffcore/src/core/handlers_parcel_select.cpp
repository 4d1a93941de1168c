// Table handlers of Parcel Select and Parcel Select Lightweight (mail classes 213, 214), with
// the Ground cubic handler that the library also exports as HANDLER::PARCELSELECT:CUBIC.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"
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
    {.preparation = {prep::kMachinable}, .entry = {entry::kDdu}, .column = "POSTAGE:MACH:DDU"},
    {.preparation = {prep::kMachinable},
     .entry = {entry::kDscf},
     .last_rate_case = 26,
     .column = "POSTAGE:MACH:DSCF"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kFiveDigit},
     .entry = {entry::kDscf},
     .first_rate_case = 27,
     .column = "POSTAGE:MACH:DSCF_5D"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kScf},
     .entry = {entry::kDscf},
     .first_rate_case = 27,
     .column = "POSTAGE:MACH:DSCF_SCF"},
    {.preparation = {prep::kMachinable}, .entry = {entry::kDndc}, .zoned = &kMachDndcZones},
    {.preparation = {prep::kNonmachinable}, .entry = {entry::kDdu}, .column = "POSTAGE:NMACH:DDU"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kFiveDigit},
     .entry = {entry::kDscf},
     .column = "POSTAGE:NMACH:5DIG"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kThreeDigit},
     .entry = {entry::kDscf},
     .column = "POSTAGE:NMACH:3DIG"},
    {.preparation = {prep::kNonmachinable}, .entry = {entry::kDndc}, .zoned = &kNonMachDndcZones},
};

// Lightweight: by sort and entry; 0.0 where the table has no price for the combination.
constexpr ColumnRule kLightweightMachinable3DigitRules[] = {
    {.sort = {sort::kScf}, .entry = {entry::kDdu, entry::kDscf, entry::kDndc}},
    {.sort = {sort::kScf}, .entry = {entry::kNone}},
};
constexpr ColumnRule kLightweight3DigitRules[] = {
    {.sort = {sort::kScf}, .entry = {entry::kDdu}},
    {.sort = {sort::kScf}, .entry = {entry::kDscf}, .column = "POSTAGE:3DIG:DSCF"},
    {.sort = {sort::kScf}, .entry = {entry::kDndc}, .column = "POSTAGE:3DIG:DNDC"},
    {.sort = {sort::kScf}, .entry = {entry::kNone}},
};
constexpr ColumnRule kLightweightRules[] = {
    {.sort = {sort::kFiveDigit}, .entry = {entry::kDdu}, .column = "POSTAGE:5DIG:DDU"},
    {.sort = {sort::kFiveDigit}, .entry = {entry::kDscf}, .column = "POSTAGE:5DIG:DSCF"},
    {.sort = {sort::kFiveDigit}, .entry = {entry::kDndc}, .column = "POSTAGE:5DIG:DNDC"},
    {.sort = {sort::kFiveDigit}, .entry = {entry::kNone}},
    {.sort = {sort::kNdc}, .entry = {entry::kDdu, entry::kDscf}},
    {.sort = {sort::kNdc}, .entry = {entry::kDndc}, .column = "POSTAGE:NDC:DNDC"},
    {.sort = {sort::kNdc}, .entry = {entry::kNone}, .column = "POSTAGE:NDC:NONE"},
    {.sort = {sort::kMixedNdc, sort::kSinglePiece},
     .entry = {entry::kDdu, entry::kDscf, entry::kDndc}},
    {.sort = {sort::kMixedNdc, sort::kSinglePiece},
     .entry = {entry::kNone},
     .column = "POSTAGE:MIX:NONE"},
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
    // Ground cubic pieces, keyed by the cubic tier; kept last, see cubicHandler().
    {518,
     14,
     "PrclSel$Grnd$Cubic",
     " [PrclSel:Grnd:Cubic]",
     {{{"TIER", KeySource::LookupTier}}},
     &kZoneMapLong},
};

// The exported cubic handler serves the cubic table alone.
const TableGenerationHandler& cubicHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler =
        new TableGenerationHandler(std::span<const TableGeneration>(kParcelSelectTables).last(1));
    return *handler;
}

}  // namespace

const TableHandler& parcelSelectTableHandler() {
    static const auto* const handler = new TableGenerationHandler(kParcelSelectTables);
    return *handler;
}

}  // namespace qm::tariff

uint8_t HANDLER__PARCELSELECT_CUBIC(TYPRTQUERYDATA* query) {
    return query != nullptr && qm::tariff::cubicHandler().Handle(*query) ? 1 : 0;
}
