// The engine as a host program meets it: the library is loaded with dlopen from the build's
// program folder, the data file lies beside the host program, and every call goes through
// the exported C names.
//
// The test copies this program into a folder of its own with a small Schedula.Tps and runs
// itself in the copy, which rates.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tariffcore/tariffcore.h"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace {

constexpr const char* kChildMark = "QM_TARIFF_HOST_CHILD";

std::string libraryPath() {
    return qm::testkit::binFile("libTariffCore.so");
}

// A small Schedula.Tps beside the copy of this program that rates (rateThroughTheExports).
void writeRateFile(const qm::testkit::TempFolder& folder) {
    qm::testkit::writeRateFile(
        folder.file("Schedula.Tps"),
        qm::testkit::everyTable(
            {qm::testkit::mediaTable(), qm::testkit::retailLetterTable("RATE028")}));
}

using qm::testkit::symbol;

void rateThroughTheExports() {
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();

    auto* init = symbol<decltype(TARIFFCORE_INIT)>(lib, "TARIFFCORE_INIT");
    auto* kill = symbol<decltype(TARIFFCORE_KILL)>(lib, "TARIFFCORE_KILL");
    auto* initialize = symbol<decltype(TARIFF_INITIALIZE)>(lib, "TARIFF_INITIALIZE");
    auto* epilogue = symbol<decltype(TARIFF_EPILOGUE)>(lib, "TARIFF_EPILOGUE");
    auto* check = symbol<decltype(TARIFF_CHECKRATECASE)>(lib, "TARIFF_CHECKRATECASE");
    auto* compute = symbol<decltype(TARIFF_COMPUTERATE)>(lib, "TARIFF_COMPUTERATE");
    auto* forDate = symbol<decltype(TARIFF_RATECASEFORDATE)>(lib, "TARIFF_RATECASEFORDATE");
    auto* effective =
        symbol<decltype(TARIFF_EFFECTIVEDATEOFRATECASE)>(lib, "TARIFF_EFFECTIVEDATEOFRATECASE");
    auto* latest = symbol<decltype(TARIFF_LATESTSUPPORTEDRATECASEDATE)>(
        lib, "TARIFF_LATESTSUPPORTEDRATECASEDATE");
    auto* setCurrent = symbol<decltype(SETCURRRATECASE)>(lib, "SETCURRRATECASE");
    auto* getCurrent = symbol<decltype(GETCURRRATECASE)>(lib, "GETCURRRATECASE");
    for (void* f : {reinterpret_cast<void*>(init), reinterpret_cast<void*>(kill),
                    reinterpret_cast<void*>(initialize), reinterpret_cast<void*>(epilogue),
                    reinterpret_cast<void*>(check), reinterpret_cast<void*>(compute),
                    reinterpret_cast<void*>(forDate), reinterpret_cast<void*>(effective),
                    reinterpret_cast<void*>(latest), reinterpret_cast<void*>(setCurrent),
                    reinterpret_cast<void*>(getCurrent)}) {
        ASSERT_NE(f, nullptr);
    }
    // The engine's inner classes stay inside the library.
    EXPECT_EQ(dlsym(lib, "_ZN2qm6tariff6Engine8instanceEv"), nullptr);

    init(nullptr, nullptr);
    RATECASECHECK c{};
    EXPECT_EQ(check(&c), 1) << c.ERRORDIAGSTRING.str();
    EXPECT_EQ(c.TPSRATECASESTRING.view(), "RATE028");
    EXPECT_EQ(latest(), 80913);
    EXPECT_EQ(effective("RATE014"), qm::testkit::day(1, 26, 2014));

    qm::testkit::Piece piece;
    piece.weight = 2.5;
    TYPRTQUERYDATA q = qm::testkit::query(piece);
    EXPECT_EQ(compute(&q, 0), 1);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+q.O_POSTAGE, 4.83);
    EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE028");
    EXPECT_EQ(q.O_DESCRIPTION.view(), "Media Mail Retail: Parcel");
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "101+209+304+401+506+601/0+0+0+3/0+0+0$250");

    char rc[7];
    getCurrent(rc);
    EXPECT_EQ(std::string(rc, 7), "RATE028");
    EXPECT_EQ(setCurrent(qm::testkit::day(5, 1, 2016)), 1);
    forDate(rc, 0);
    EXPECT_EQ(std::string(rc, 7), "RATE018");

    epilogue();
    q = qm::testkit::query(piece);
    EXPECT_EQ(compute(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    initialize();
    q = qm::testkit::query(piece);
    EXPECT_EQ(compute(&q, 0), 1);

    kill();
    EXPECT_EQ(dlclose(lib), 0);
}

// The library opens its file on a thread of its own while the host goes on: a host that unloads
// it before any call, or forks a child that rates, finds it whole.
void loadUnloadAndFork() {
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(dlclose(lib), 0);

    lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* compute = symbol<decltype(TARIFF_COMPUTERATE)>(lib, "TARIFF_COMPUTERATE");
    ASSERT_NE(compute, nullptr);
    const auto rates = [compute] {
        qm::testkit::Piece piece;
        piece.weight = 2.5;
        TYPRTQUERYDATA q = qm::testkit::query(piece);
        return compute(&q, 0) == 1 && +q.O_POSTAGE == 4.83;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(rates() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's status " << status;
    EXPECT_TRUE(rates());
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(HostProgram, UnloadsBeforeAnyCallAndForksAChildThatRates) {
    if (std::getenv(kChildMark) == nullptr) {
        EXPECT_TRUE(qm::testkit::passesInACopy(
            "HostProgram.UnloadsBeforeAnyCallAndForksAChildThatRates", kChildMark, writeRateFile));
    } else {
        loadUnloadAndFork();
    }
}

TEST(HostProgram, RatesThroughTheExportsOnly) {
    if (std::getenv(kChildMark) == nullptr) {
        EXPECT_TRUE(qm::testkit::passesInACopy("HostProgram.RatesThroughTheExportsOnly", kChildMark,
                                               writeRateFile));
    } else {
        rateThroughTheExports();
    }
}

}  // namespace
