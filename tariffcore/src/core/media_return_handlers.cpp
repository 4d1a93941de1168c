// Table handlers of Media Mail and Library Mail (designators 503, 504) and of Parcel Return
// Service (505, 506). Both follow the common pattern; the Media and Library tables have no
// zones, so a sort without a column is what refuses a query there.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

constexpr KeySpec kWeightKey{"WEIGHT", KeySource::LookupValue};

constexpr ColumnRule kMediaLibraryColumns[] = {
    {.sort = {sort::kSinglePiece}, .column = "SINGLEPIECE"},
    {.sort = {sort::kFiveDigit}, .column = "PRESORT:5DIGIT"},
    {.sort = {sort::kBasic}, .column = "PRESORT:BASIC"},
};
constexpr ColumnMap kMediaLibraryMap{kMediaLibraryColumns, {CodeParam::Sort}};

constexpr TableGeneration kMediaLibraryTables[] = {
    {503, 14, "Media", " [Media:Mail]", {kWeightKey}, &kMediaLibraryMap},
    {504, 14, "Library", " [Library:Mail]", {kWeightKey}, &kMediaLibraryMap},
};

constexpr ColumnRule kReturnServiceColumns[] = {
    {.preparation = {prep::kMachinable}, .entry = {entry::kRdu}, .column = "POSTAGE:MACH:RDU"},
    {.preparation = {prep::kMachinable}, .entry = {entry::kRscf}, .column = "POSTAGE:MACH:RSCF"},
    {.preparation = {prep::kMachinable}, .entry = {entry::kRndc}, .column = "POSTAGE:MACH:RNDC"},
    {.preparation = {prep::kNonmachinable}, .entry = {entry::kRdu}, .column = "POSTAGE:NMACH:RDU"},
    {.preparation = {prep::kNonmachinable},
     .entry = {entry::kRscf},
     .column = "POSTAGE:NMACH:RSCF"},
    {.preparation = {prep::kNonmachinable},
     .entry = {entry::kRndc},
     .column = "POSTAGE:NMACH:RNDC"},
};
constexpr ColumnMap kReturnServiceMap{kReturnServiceColumns,
                                      {CodeParam::Preparation, CodeParam::Entry}};

constexpr ColumnRule kFullNetworkColumns[] = {{.zoned = &kZoneColumnsShort}};
constexpr ColumnMap kFullNetworkMap{kFullNetworkColumns, {}};

constexpr TableGeneration kParcelReturnTables[] = {
    {505, 14, "Parcel$ReturnService", " [Parcel Return Service]", {kWeightKey}, &kReturnServiceMap},
    {506,
     14,
     "Parcel$ReturnService$FullNet",
     " [PRS-Full Network]",
     {kWeightKey},
     &kFullNetworkMap},
};

}  // namespace

const TableHandler& mediaLibraryTableHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler = new TableGenerationHandler(kMediaLibraryTables);
    return *handler;
}

const TableHandler& parcelReturnTableHandler() {
    static const auto* const handler = new TableGenerationHandler(kParcelReturnTables);
    return *handler;
}

}  // namespace qm::tariff
