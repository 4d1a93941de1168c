#include "sectorgrid/catalog/zone_catalog.hpp"

namespace qm::zones {

using namespace qm::tps;

// The schemas are never destroyed: the zone library reads its tables on a thread of its own
// while the host starts, and a process that ends meanwhile would destroy a schema before that
// thread is joined.

const TableSchema& zoneChartMainSchema() {
    static const auto* const s =
        new TableSchema{"ZoneChartMain",
                        "ZCM",
                        {shrt("SETID"), str("ZIP3", 3),
                         blob("CHART", static_cast<int>(sizeof(MatrixEntry)) * kLastPrefix)},
                        {"SETID", "ZIP3"}};
    return *s;
}

const TableSchema& scfNamesSchema() {
    static const auto* const s = new TableSchema{
        "ZSCFNames",
        "SCF",
        {shrt("SETID"), str("ZIP3", 3), byt("TYPECODE"), str("SCFNAME", 50), str("STATE", 2)},
        {"SETID", "ZIP3"}};
    return *s;
}

const TableSchema& controlSchema() {
    static const auto* const s =
        new TableSchema{"ZControl",
                        "ZCC",
                        {shrt("ZCSETID"), shrt("SCFSETID"), shrt("EXSETID"), lng("STARTDATE")},
                        {"STARTDATE"},
                        /*descending_key=*/true};
    return *s;
}

const TableSchema& exceptionBlobSchema() {
    static const auto* const s = new TableSchema{
        "ExceptionBlob",
        "BLO",
        {str(std::string(kBlobFileNameField), 512), varblob(std::string(kBlobFileField))},
        {}};
    return *s;
}

}  // namespace qm::zones
