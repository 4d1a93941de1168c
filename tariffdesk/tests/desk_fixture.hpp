#pragma once
// The rate engine on a small rate data file for the calculator's tests: Media and Library Mail
// prices of three rate cases (every other table one row), so that a rating shows which row and
// column priced it.

#include "testkit/engine_rates.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/rate_file.hpp"

namespace qm::tariffdesk::test {

struct DeskTables {
    static std::vector<testkit::TableText> tables() {
        return testkit::everyTable({testkit::mediaTable(), testkit::libraryTable(),
                                    testkit::retailLetterTable("RATE028")});
    }
};

}  // namespace qm::tariffdesk::test
