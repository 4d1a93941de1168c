// Table handlers of Media Mail and Library Mail (designators 503, 504) and of Parcel Return
// Service (505, 506). Both follow the common pattern; the Media and Library tables have no
// zones, so a sort without a column is what refuses a query there.

#include "tariffcore/core/table_reading.hpp"

namespace qm::tariff {
namespace {

constexpr KeySpec kWeightKey{"WEIGHT", KeySource::LookupValue};

constexpr ColumnRule kMediaLibraryColumns[] = {
    {.sort = {506}, .column = "SINGLEPIECE"},
    {.sort = {509}, .column = "PRESORT:5DIGIT"},
    {.sort = {508}, .column = "PRESORT:BASIC"},
};
constexpr ColumnMap kMediaLibraryMap{kMediaLibraryColumns, {CodeParam::Sort}};

constexpr TableGeneration kMediaLibraryTables[] = {
    {503, 14, "Media", " [Media:Mail]", {kWeightKey}, &kMediaLibraryMap},
    {504, 14, "Library", " [Library:Mail]", {kWeightKey}, &kMediaLibraryMap},
};

constexpr ColumnRule kReturnServiceColumns[] = {
    {.preparation = {404}, .entry = {609}, .column = "POSTAGE:MACH:RDU"},
    {.preparation = {404}, .entry = {608}, .column = "POSTAGE:MACH:RSCF"},
    {.preparation = {404}, .entry = {607}, .column = "POSTAGE:MACH:RNDC"},
    {.preparation = {405}, .entry = {609}, .column = "POSTAGE:NMACH:RDU"},
    {.preparation = {405}, .entry = {608}, .column = "POSTAGE:NMACH:RSCF"},
    {.preparation = {405}, .entry = {607}, .column = "POSTAGE:NMACH:RNDC"},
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

const TableGenerationHandler kMediaLibraryHandler(kMediaLibraryTables);
const TableGenerationHandler kParcelReturnHandler(kParcelReturnTables);

const TableHandlerRegistration kMediaLibraryRegistration({209, 210}, kMediaLibraryHandler);
const TableHandlerRegistration kParcelReturnRegistration({216}, kParcelReturnHandler);

}  // namespace
}  // namespace qm::tariff
