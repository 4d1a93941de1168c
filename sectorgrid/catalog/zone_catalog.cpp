#include "sectorgrid/catalog/zone_catalog.hpp"

namespace qm::zones {

using namespace qm::tps;

const TableSchema& zoneChartMainSchema() {
    static const TableSchema s{"ZoneChartMain",
                               "ZCM",
                               {shrt("SETID"), str("ZIP3", 3),
                                blob("CHART", static_cast<int>(sizeof(MatrixEntry)) * kLastPrefix)},
                               {"SETID", "ZIP3"}};
    return s;
}

const TableSchema& scfNamesSchema() {
    static const TableSchema s{
        "ZSCFNames",
        "SCF",
        {shrt("SETID"), str("ZIP3", 3), byt("TYPECODE"), str("SCFNAME", 50), str("STATE", 2)},
        {"SETID", "ZIP3"}};
    return s;
}

const TableSchema& controlSchema() {
    static const TableSchema s{
        "ZControl",
        "ZCC",
        {shrt("ZCSETID"), shrt("SCFSETID"), shrt("EXSETID"), lng("STARTDATE")},
        {"STARTDATE"},
        /*descending_key=*/true};
    return s;
}

const TableSchema& exceptionBlobSchema() {
    static const TableSchema s{
        "ExceptionBlob",
        "BLO",
        {str(std::string(kBlobFileNameField), 512), varblob(std::string(kBlobFileField))},
        {}};
    return s;
}

}  // namespace qm::zones
