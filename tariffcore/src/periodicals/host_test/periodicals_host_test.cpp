// Periodicals lines as the periodicals calculator rates them: the library loaded with dlopen,
// the shipped Schedula.Tps beside the host program, and only the exported call.

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tariffcore/tariffcore.h"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::testkit::day;

constexpr const char* kChildMark = "QM_TARIFF_PERIODICALS_HOST_CHILD";

// The engine opens Schedula.Tps beside the program that loads it: the copy of this program
// that rates (rateThroughTheExport) gets the shipped file beside it.
void copyTheShippedDataFile(const qm::testkit::TempFolder& folder) {
    std::filesystem::copy_file(qm::testkit::binFile("Schedula.Tps"), folder.file("Schedula.Tps"));
}

using qm::testkit::symbol;

TYPPERIODQUERYDATA line(int32_t date, const char* mailClass, const char* piece,
                        const char* preparation, const char* sort, const char* entry) {
    TYPPERIODQUERYDATA q{};
    q.H_GROUPVERSIONCODE = 1;
    q.H_GROUPSIZE = 1033;
    q.H_EFFECTIVEDATE = date;
    q.H_PRICETYPE = "102";
    q.I_MAILCLASS = mailClass;
    q.I_MAILPIECE = piece;
    q.I_MAILPREPARATION = preparation;
    q.I_MAILSORT = sort;
    q.I_MAILENTRY = entry;
    return q;
}

void rateThroughTheExport() {
    void* lib = dlopen(qm::testkit::binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* init = symbol<decltype(TARIFFCORE_INIT)>(lib, "TARIFFCORE_INIT");
    auto* kill = symbol<decltype(TARIFFCORE_KILL)>(lib, "TARIFFCORE_KILL");
    auto* compute = symbol<decltype(TARIFF_COMPUTEPERIODICALS)>(lib, "TARIFF_COMPUTEPERIODICALS");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(kill, nullptr);
    ASSERT_NE(compute, nullptr);
    init(nullptr, nullptr);

    // Outside county: a machinable flat of 5-digit presort entered at origin in zone 4, with
    // editorial pounds; the prices are the shipped demonstration rows of RATE028.
    TYPPERIODQUERYDATA q = line(day(3, 1, 2023), "217", "303", "404", "509", "601");
    q.I_ZONE = 4;
    q.I_ZONECODE = 2;
    q.I_WEIGHTCODE = 3;
    q.I_WEIGHT = 1.25;
    EXPECT_EQ(compute(&q, sizeof q), 1) << q.H_ERRORDIAGNOSTIC.str();
    EXPECT_EQ(+q.H_COMPLETIONCODE, 0);
    EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE028");
    EXPECT_EQ(+q.O_RATECASEEFFECTIVEDATE, day(7, 10, 2022));
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "102+217+303+404+509+601/0+0+4+3$1.25");
    EXPECT_EQ(+q.O_PERPOUNDRATE, 0.204);
    EXPECT_EQ(+q.O_PERPIECERATE, 0.411);
    EXPECT_EQ(+q.O_RIDEALONG_PERPIECE, 0.19);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 0);

    // In county at the DDU, and a tray of RATE028 from the fixed tray prices.
    q = line(day(3, 1, 2023), "218", "301", "402", "509", "604");
    EXPECT_EQ(compute(&q, sizeof q), 1);
    EXPECT_EQ(+q.O_PERPIECERATE, 0.103);
    EXPECT_EQ(+q.O_PERPOUNDRATE, 0.156);
    q = line(day(3, 1, 2023), "220", "347", "401", "505", "601");
    EXPECT_EQ(compute(&q, sizeof q), 1);
    EXPECT_EQ(+q.O_PERPIECERATE, 4.33);

    // Refusals: a date before periodicals were rated, a group passed with the wrong size.
    q = line(day(4, 9, 2016), "217", "303", "404", "509", "601");
    EXPECT_EQ(compute(&q, sizeof q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -2);
    q = line(day(3, 1, 2023), "217", "303", "404", "509", "601");
    EXPECT_EQ(compute(&q, 1557), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -1);
    EXPECT_EQ(compute(nullptr, 1033), 0);

    kill();
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(PeriodicalsHost, RatesThroughTheExportedCall) {
    if (std::getenv(kChildMark) == nullptr) {
        EXPECT_TRUE(qm::testkit::passesInACopy("PeriodicalsHost.RatesThroughTheExportedCall",
                                               kChildMark, copyTheShippedDataFile));
    } else {
        rateThroughTheExport();
    }
}

}  // namespace
