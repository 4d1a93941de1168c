// The rate-table exports as a host program meets them: the library is loaded with dlopen, the
// data file lies beside the host program, the queue is the host's own, registered with the
// runtime's queue registry, and every call goes through the exported C names.

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/report/report.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/queue.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace {

constexpr const char* kChildMark = "QM_TARIFF_DISPLAY_HOST_CHILD";

void writeRateFile(const qm::testkit::TempFolder& folder) {
    qm::testkit::writeRateFile(folder.file("Schedula.Tps"), {qm::testkit::mediaTable()});
}

using qm::testkit::symbol;

void buildShowAndPrint() {
    void* lib = dlopen(qm::testkit::binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* compute = symbol<decltype(TARIFF_COMPUTERATE)>(lib, "TARIFF_COMPUTERATE");
    auto* make = symbol<decltype(TARIFF_MAKERTTBLQUEUE)>(lib, "TARIFF_MAKERTTBLQUEUE");
    auto* show = symbol<decltype(TARIFF_SHOWRATETABLE)>(lib, "TARIFF_SHOWRATETABLE");
    auto* print = symbol<decltype(TARIFF_PRINTRATETABLE)>(lib, "TARIFF_PRINTRATETABLE");
    ASSERT_TRUE(compute && make && show && print);

    qm::rt::HookRecorder hooks;
    qm::report::ScopedRecordingPrinter printer;
    qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;

    qm::testkit::Piece piece;  // Media Mail, 1 pound, in RATE028
    TYPRTQUERYDATA q = qm::testkit::query(piece);
    ASSERT_EQ(compute(&q, 0), 1) << q.H_ERRORDIAGNOSTIC.str();
    q.O_RATETBLQUEUEREF = static_cast<uint32_t>(rows.handle());
    q.O_RATETBLQUEUETYPE = 380;
    ASSERT_EQ(make(&q), 1) << +q.H_COMPLETIONCODE << " " << +q.W_TPSRATETABLEDESIGNATION;
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 385);
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Media Mail");
    ASSERT_EQ(rows.queue().count(), 4u);  // the RATE028 rows of the table
    EXPECT_DOUBLE_EQ(rows.queue().get(3)->RTQ_QCOL[1], 4.83);

    const std::string title(q.O_RATETBLDISPLAYNAME.view());
    // Without a window system the window closes at once; the rows stay as they were.
    EXPECT_EQ(show(rows.handle(), q.O_RATETBLQUEUETYPE, title.c_str()), 0);
    EXPECT_EQ(rows.queue().count(), 4u);
    EXPECT_EQ(print(rows.handle(), q.O_RATETBLQUEUETYPE, title.c_str()), 1);
    ASSERT_EQ(printer.jobs().size(), 1u);
    // The title, with the rate case and mailing date the table is for.
    const auto& texts = printer.jobs()[0].pages.at(0).texts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) {
        return t.text.starts_with("Media Mail -- Rate case RATE028 of 07/10/2022, mailing date ");
    }));
    EXPECT_NE(printer.jobs()[0].pages.at(0).find("Singl PC"), nullptr);
    EXPECT_TRUE(hooks.messages().empty());

    // A reference that names no queue is reported and fails; the host goes on.
    q.O_RATETBLQUEUEREF = 0;
    EXPECT_EQ(make(&q), 0);
    EXPECT_EQ(print(0, 385, "x"), 0);
    EXPECT_EQ(show(0, 385, "x"), 0);
    EXPECT_EQ(hooks.messages().size(), 3u);
    EXPECT_TRUE(hooks.stops().empty());
    EXPECT_EQ(make(nullptr), 0);
    EXPECT_EQ(printer.jobs().size(), 1u);

    EXPECT_EQ(dlclose(lib), 0);
}

TEST(DisplayHost, BuildsShowsAndPrintsThroughTheExports) {
    if (std::getenv(kChildMark) == nullptr) {
        EXPECT_TRUE(qm::testkit::passesInACopy("DisplayHost.*", kChildMark, writeRateFile));
    } else {
        buildShowAndPrint();
    }
}

}  // namespace
