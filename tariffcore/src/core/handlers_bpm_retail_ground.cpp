// Table handlers of Bound Printed Matter (mail class 215) and Retail Ground (211, 212; its
// tables keep the older name Standard Post). Single-piece and Retail Ground prices are per
// piece by weight and zone; presorted Bound Printed Matter has a price per piece and a price
// per pound in the row of its entry and zone.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

using P = CodeParam;

// Presorted pieces: carrier route and presorted prices in every generation; the flats of
// RATE014 and RATE015 also had FSS prices by preparation, those of RATE016 to RATE018 by FSS
// sort level.
constexpr ColumnRule kPresortRules[] = {
    {.preparation = {prep::kCarrierRoute}, .column = "POSTAGE::PIECE:CARRT"},
    {.preparation = {prep::kPresorted}, .column = "POSTAGE::PIECE:PRESORT"},
};
constexpr ColumnRule kFlatFssRules[] = {
    {.preparation = {prep::kFssPresort}, .column = "POSTAGE::PIECE:PRESORT:FSS"},
    {.preparation = {prep::kFssCarrierRoute}, .column = "POSTAGE::PIECE:CARRT:FSS"},
};
constexpr ColumnRule kFlat016FssRules[] = {
    {.preparation = {prep::kFssPresort},
     .sort = {sort::kFssScheme},
     .column = "POSTAGE::PIECE:FSS:SCHEME"},
    {.preparation = {prep::kFssPresort},
     .sort = {sort::kFssSchemeContainer},
     .column = "POSTAGE::PIECE:FSS:SCH:CONT"},
    {.preparation = {prep::kFssPresort},
     .sort = {sort::kFssFacilityContainer},
     .column = "POSTAGE::PIECE:FSS:FAC:CONT"},
};

constexpr ColumnMap kPresort{.rules = {kPresortRules}, .order = {P::Preparation, P::Sort}};
constexpr ColumnMap kFlatPresort{.rules = {kFlatFssRules, kPresortRules},
                                 .order = {P::Preparation, P::Sort}};
constexpr ColumnMap kFlat016Presort{.rules = {kFlat016FssRules, kPresortRules},
                                    .order = {P::Preparation, P::Sort}};

constexpr KeySpec kWeight{"WEIGHT", KeySource::LookupValue};
// The family codes entry and zone together as one row number (317 DDU, 327 origin zones 1 and
// 2, ...); a fraction is cut off.
constexpr KeySpec kDestination{"DESTINATION", KeySource::LookupWhole};
constexpr std::string_view kPound = "POSTAGE::POUND";

constexpr TableGeneration kBoundPrintedMatterTables[] = {
    {513, 14, "BndPm$SingleFlat", " [BndPmSingleFlat]", {kWeight}, &kZoneMapShort},
    {514, 14, "BndPm$SingleParcel", " [BndPmSingleParcel]", {kWeight}, &kZoneMapShort},
    {515, 14, "BPM$Flat$PrstCarRt", " [BPM:Flat:PrstCarRt]", {kDestination}, &kFlatPresort, kPound},
    {515,
     16,
     "BPM$Flat$016$PrstCarRt",
     " [BPM:Flat:PrstCarRt]",
     {kDestination},
     &kFlat016Presort,
     kPound},
    {515, 19, "BPM$Flat$019$PrstCarRt", " [BPM:Flat:PrstCarRt]", {kDestination}, &kPresort, kPound},
    {516, 14, "BPM$Prcl$PrstCarRt", " [BPM:Prcl:PrstCarRt]", {kDestination}, &kPresort, kPound},
};

constexpr TableGeneration kRetailGroundTables[] = {
    {501, 14, "StdPost$Retail", " [StdPost:Retail]", {kWeight}, &kZoneMapShort},
    {502, 14, "StdPost$LOR", " [StdPost:LOR:Retail]", {kWeight}, &kZoneMapShort},
};

}  // namespace

const TableHandler& boundPrintedMatterTableHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler = new TableGenerationHandler(kBoundPrintedMatterTables);
    return *handler;
}

const TableHandler& retailGroundTableHandler() {
    static const auto* const handler = new TableGenerationHandler(kRetailGroundTables);
    return *handler;
}

}  // namespace qm::tariff
