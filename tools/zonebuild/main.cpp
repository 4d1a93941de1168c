// zonebuild CHART.csv ZONE-DATA-FILE EXCEPTIONS-FILE: builds the zone data file from the zone
// chart and writes the exceptions file that goes beside it. On any problem it lists them
// (line, reason), writes nothing and ends with 1.

#include <cstdio>
#include <string>

#include "platform/runtime/file_replace.hpp"
#include "tools/zonebuild/zone_build.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zonebuild CHART.csv ZONE-DATA-FILE EXCEPTIONS-FILE\n");
        return 2;
    }
    std::string csv;
    if (qm::rt::readWholeFile(argv[1], csv) != qm::rt::ReadResult::Ok) {
        std::fprintf(stderr, "zonebuild: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto outcome = qm::zonebuild::chartFromCsv(csv);
    for (const auto& p : outcome.problems) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], p.line, p.reason.c_str());
    }
    if (!outcome.problems.empty()) {
        std::fprintf(stderr, "zonebuild: %s not written\n", argv[2]);
        return 1;
    }
    const auto st = qm::zonebuild::writeZoneFile(argv[2], outcome.data);
    if (!st.ok()) {
        std::fprintf(stderr, "zonebuild: cannot write %s: %d %s (%s)\n", argv[2], st.code,
                     st.text.c_str(), st.detail.c_str());
        return 1;
    }
    if (!qm::rt::replaceFile(argv[3], qm::zonebuild::shippedExceptionsText(), 0644)) {
        std::fprintf(stderr, "zonebuild: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("zonebuild: %s: %d origins, %ld pairs\n", argv[2], outcome.origins, outcome.pairs);
    return 0;
}
