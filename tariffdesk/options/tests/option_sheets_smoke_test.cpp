// TariffDesk for real, offscreen, once per top sheet: the user goes to the sheet, picks a class
// tab and a shape through the widgets, the window rates the piece, and a screenshot shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "testkit/program/smoke.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/window/user.hpp"
#include "tariffdesk/program_spec.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariffdesk::options {
namespace {

// Each step of the script names its window by this title, so it must match the title the window
// shows.
constexpr const char* kCaption = "TariffDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";

// One run of the test: the tabs and the radio to press, then the class and piece codes the option
// state must hold afterwards.
struct Sheet {
    const char* name;
    int topTab;
    const char* classSheet;
    int classTab;
    const char* shape;  // the radio the user presses
    const char* mailClass;
    const char* piece;
};

// GoogleTest finds this by its name and shows the sheet's name in messages instead of the raw
// bytes.
void PrintTo(const Sheet& s, std::ostream* os) {
    *os << s.name;
}

class OptionSheetsSmoke : public testkit::ShippedRateData,
                          public ::testing::WithParamInterface<Sheet> {
  protected:
    // The base set-up must be called explicitly, since this override replaces it. The Qt
    // application has to exist before the program makes its first widget.
    void SetUp() override {
        ShippedRateData::SetUp();
        testkit::qtApp();
    }
    testkit::TempEnv env;
    // A fixed clock keeps the mailing day from depending on when the test runs.
    rt::FixedNow now{rt::date(3, 1, 2022), rt::timeOf(10, 0)};
};

TEST_P(OptionSheetsSmoke, TheSheetRatesThePieceTheUserPicks) {
    const Sheet& sheet = GetParam();
    // Filled by the callback given to programSpec. The steps capture it by reference and read it
    // only while the script runs.
    TariffDeskWindow* desk = nullptr;
    std::string postage;
    const std::string shot = std::string(QM_SCREENSHOT_DIR) + "/tariffdesk-" + sheet.name + ".png";
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    // Removes the picture of an earlier run, so the check at the end proves that this run made
    // one.
    std::filesystem::remove(shot);
    program::Smoke smoke;
    smoke
        .then(kCaption,
              [&](win::Window& w, qtui::QtUi&) {
                  EXPECT_TRUE(win::user::chooseTab(w, "?SHEETGENERAL", sheet.topTab));
                  EXPECT_TRUE(win::user::chooseTab(w, sheet.classSheet, sheet.classTab));
              })
        .press(kCaption, sheet.shape)
        .then(kCaption,
              [&](win::Window& w, qtui::QtUi&) {
                  // A failed ASSERT leaves only this step, not the test. Postage then stays empty,
                  // and the checks after the run fail too.
                  ASSERT_NE(desk, nullptr);
                  EXPECT_EQ(desk->state().mailClass.str(), sheet.mailClass);
                  EXPECT_EQ(desk->state().mailPiece.str(), sheet.piece);
                  postage = w.text("?SPOSTAGE");
              })
        .screenshot(kCaption, shot)
        .close(kCaption);
    EXPECT_EQ(smoke.run(programSpec([&desk](TariffDeskWindow& w) { desk = &w; })),
              program::kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // An empty text also fails, which covers a step that never got as far as reading the postage.
    EXPECT_NE(postage, "N/A");
    EXPECT_FALSE(postage.empty());
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores;
// it also names the screenshot, as in tariffdesk-retail.png.
INSTANTIATE_TEST_SUITE_P(
    TopSheets, OptionSheetsSmoke,
    ::testing::Values(Sheet{"retail", 1, "?SHEETRETAIL", 2, "?OPT_R_PM:PIECE:8", "204", "308"},
                      Sheet{"commercial", 2, "?SHEETCOMMERCIAL", 7, "?OPT_C_MM:PIECE:2", "209",
                            "304"}),
    [](const ::testing::TestParamInfo<Sheet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::tariffdesk::options
