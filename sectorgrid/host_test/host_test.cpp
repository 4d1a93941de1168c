// The zone chart library as a host program meets it: loaded with dlopen from the build's
// program folder, its data file beside the host program, every call through the exported C
// names.
//
// The test copies this program into a folder of its own with a small ZoneChart.tps and
// ZcExceptions.txt, and runs itself in the copy, which computes.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/catalog/exceptions_seal.hpp"
#include "sectorgrid/sectorgrid.h"
#include "sectorgrid/zone_query.hpp"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "tools/zonebuild/zone_build.hpp"

namespace {

// The test branches on this environment variable: without it the test starts the copy, with it the
// test computes.
constexpr const char* kChildMark = "QM_SECTORGRID_HOST_CHILD";

// The smallest data that shows both sources of a zone: the matrix gives 606 to 900 zone 8 with
// indicator 2, and the exception line gives zone 07 from 60600-60699 to 90000-90010. Matrix, names
// and exceptions all use set 1, which the single publication names.
void writeZoneFiles(const qm::testkit::TempFolder& folder) {
    qm::zonebuild::ZoneData data;
    data.names = {{1, "606", 0, "CHICAGO", "IL"}, {1, "900", 0, "LOS ANGELES", "CA"}};
    qm::zonebuild::MatrixRow row{1, "606", {}};
    row.put(900, 8, 2);
    row.put(606, 1);
    data.matrices.push_back(row);
    data.publications.push_back({1, 1, 1, qm::rt::date(8, 1, 2019)});
    ASSERT_TRUE(qm::zonebuild::writeZoneFile(folder.file("ZoneChart.tps"), data).ok());
    ASSERT_TRUE(qm::rt::replaceFile(
        folder.file("ZcExceptions.txt"),
        qm::zones::sealExceptions("Set 1\r\n6060060699900009001007\r\n"), 0644));
}

using qm::testkit::symbol;

// The query starts cleared, so a test sets just the fields it is about. The fixed date falls after
// the publication's start in August 2019, so that publication is in force.
TYPZCQUERY query(const char* from, const char* to) {
    TYPZCQUERY q = qm::sectorgrid::clearedZoneQuery();
    q.EFFECTIVEDATE = qm::rt::date(3, 1, 2022);
    q.FROMZIP5 = from;
    q.TOZIP5 = to;
    return q;
}

// The order matters: the hook precedes the load, and the calls that need data precede the close,
// after which computing has to fail.
void computeThroughTheExports() {
    std::vector<std::string> traces;
    // Installed before dlopen because the library already writes trace lines while it is being
    // loaded.
    const qm::rt::ScopedDebugHook hook([&](const std::string& l) { traces.push_back(l); });
    // RTLD_NOW resolves the library's function references here, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps its names out of the global scope, so they are
    // reached through dlsym.
    void* lib = dlopen(qm::testkit::binFile("libSectorGrid.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* init = symbol<decltype(SECTORGRID_INIT)>(lib, "SECTORGRID_INIT");
    auto* kill = symbol<decltype(SECTORGRID_KILL)>(lib, "SECTORGRID_KILL");
    auto* compute = symbol<decltype(ZC_COMPUTEZONE)>(lib, "ZC_COMPUTEZONE");
    auto* setId = symbol<decltype(ZC_GETSETID)>(lib, "ZC_GETSETID");
    auto* publication = symbol<decltype(ZC_PUBLICATIONDATE)>(lib, "ZC_PUBLICATIONDATE");
    auto* info = symbol<decltype(ZC_GETZONECHARTINFO)>(lib, "ZC_GETZONECHARTINFO");
    auto* makeChart = symbol<decltype(ZC_MAKECHART)>(lib, "ZC_MAKECHART");
    auto* reload = symbol<decltype(ZC_LOADQUEUEFROMTEXT)>(lib, "ZC_LOADQUEUEFROMTEXT");
    auto* close = symbol<decltype(ZC_CLOSEZCFILES)>(lib, "ZC_CLOSEZCFILES");
    for (const char* name :
         {"ZC_INITIALIZE", "ZC_EPILOGUE", "ZC_LOADQUEUESFROMTPS", "ZC_SHOWZONECHART"}) {
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    }
    // Stops the test before a call through a null function pointer could crash it.
    ASSERT_TRUE(init && kill && compute && setId && publication && info && makeChart && reload &&
                close);
    // The mangled name of ZoneLibrary::instance(): C++ internals must stay hidden, and dlsym finds
    // a name only when it is exported.
    EXPECT_EQ(dlsym(lib, "_ZN2qm10sectorgrid11ZoneLibrary8instanceEv"), nullptr);
    // The library started at load: the data beside this program, traced through our hook.
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.front().find("): Program Setup"), std::string::npos);

    init(nullptr, nullptr);
    ZCINFOTYP zi{};
    EXPECT_EQ(info(&zi), 1) << zi.ERRORDIAGSTRING.str();
    // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the group's field,
    // so a byte would print as a number.
    EXPECT_EQ(+zi.EXCEPTIONS, 1);
    EXPECT_EQ(+zi.PUBLICATIONDATEHIGH, qm::rt::date(8, 1, 2019));

    TYPZCQUERY q = query("60601", "90001");
    EXPECT_EQ(compute(&q), 1) << q.FAILUREMSG.str();
    EXPECT_EQ(+q.ZONE, 7);  // the exception of set 1
    EXPECT_EQ(q.TOSCFNAME.str(), "LOS ANGELES, CA");
    // 90011 is one past the exception's last ZIP Code, 90010, so the matrix zone 8 stands.
    q = query("60601", "90011");
    EXPECT_EQ(compute(&q), 1);
    EXPECT_EQ(+q.ZONE, 8);
    EXPECT_EQ(compute(nullptr), 0);
    EXPECT_EQ(publication(qm::rt::date(3, 1, 2022)), qm::rt::date(8, 1, 2019));
    TYPSETID s{qm::rt::date(3, 1, 2022), 0, 0, 0, 0};
    EXPECT_EQ(setId(&s), 1);

    // The C++ wrapper gets only the two exported function pointers, and must reach the same zone
    // as the direct call above. Its "2" is the indicator stored in the matrix row.
    qm::sectorgrid::ExportedZoneCalls calls(compute, setId);
    qm::sectorgrid::ZoneQuery zq(calls);
    zq.SetEffectiveDate(qm::rt::date(3, 1, 2022));
    zq.SetFromZip("60601");
    zq.SetToZip("90011");
    EXPECT_EQ(zq.Compute(), 1);
    EXPECT_EQ(zq.GetZone(), 8);
    EXPECT_EQ(zq.GetExceptionIndicator(), "2");

    qm::rt::RegisteredQueue<ZCCHARTROW> chart;
    char header[12];
    EXPECT_EQ(makeChart(qm::rt::date(3, 1, 2022), 60601, header, sizeof header, chart.handle()), 1);
    // The full header would be "606 -- CHICAGO, IL"; it is cut at twelve characters with no
    // terminating NUL, so the string is built with an explicit length.
    EXPECT_EQ(std::string(header, sizeof header), "606 -- CHICA");
    ASSERT_EQ(chart.queue().count(), 1u);
    EXPECT_EQ(chart.queue().get(1)->ZONE1.str(), "10");  // 606 to itself
    // The zone digit is 7 from the exception, although the matrix holds 8, while the indicator 2
    // still comes from the matrix.
    EXPECT_EQ(chart.queue().get(1)->ZONE2.str(), "72");  // 90000 lies in the exception
    // Handle 0 names no queue. The header still holds the text of the call before, so this also
    // shows that a failure blanks it.
    EXPECT_EQ(makeChart(qm::rt::date(3, 1, 2022), 60601, header, sizeof header, 0), 0);
    EXPECT_EQ(std::string(header, sizeof header), std::string(sizeof header, ' '));

    // Here 0 means success, unlike the calls above that return 1.
    EXPECT_EQ(reload(), 0);
    close();
    q = query("60601", "90001");
    EXPECT_EQ(compute(&q), 0);
    EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #3: Table lookup I/O error");
    kill();
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(HostProgram, ComputesThroughTheExportsOnly) {
    if (std::getenv(kChildMark) == nullptr) {
        EXPECT_TRUE(qm::testkit::passesInACopy("HostProgram.ComputesThroughTheExportsOnly",
                                               kChildMark, writeZoneFiles));
    } else {
        computeThroughTheExports();
    }
}

}  // namespace
