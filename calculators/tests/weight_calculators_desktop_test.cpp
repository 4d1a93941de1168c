// The four weight calculators on a real X server, each over a scripted scale service: the
// window looked at for fit, paint and whole entry texts with a weight on the scale. Their tool
// states are pages the window chooses, so no tab captions show, except in PieceTally, whose
// status tab the user brings to the front beside the page in front.

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/massmatch/massmatch_window.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"
#include "calculators/piecetally/piecetally_window.hpp"
#include "calculators/unitswap/unitswap_window.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::calculators {
namespace {

using MakeProgram = program::ProgramSpec (*)(std::shared_ptr<testing::ScriptedScale>);

template <class Tool>
program::ProgramSpec programOf(const CalculatorIdentity& identity,
                               std::shared_ptr<testing::ScriptedScale> scale) {
    return calculatorProgram<Tool>(identity, std::move(scale));
}

// The scale panel's lines below the scale choice as the screen shows them: the height free
// between the choice and the status line, and the title's line when it stands.
struct PanelLines {
    int freeBelowChoice = -1;
    bool titleShown = false;
    bool titleWhole = false;
};

PanelLines panelLines(win::Window& w, qtui::QtUi& ui) {
    PanelLines out;
    QWidget* choice = ui.widget(w, frame::kPrimaryRadio);
    QWidget* status = ui.widget(w, frame::kScaleStatus);
    QWidget* title = ui.widget(w, frame::kScaleTitle);
    if (choice == nullptr || status == nullptr || title == nullptr) {
        return out;
    }
    const int choiceBottom = choice->mapTo(choice->window(), QPoint(0, choice->height())).y();
    out.titleShown = title->isVisible();
    const QWidget* below = out.titleShown ? title : status;
    out.freeBelowChoice = below->mapTo(below->window(), QPoint(0, 0)).y() - choiceBottom;
    out.titleWhole = title->fontMetrics().horizontalAdvance(QString::fromStdString(
                         w.text(frame::kScaleTitle))) <= title->contentsRect().width();
    return out;
}

// The height left under the last control of the page in front of a sheet without a strip, and
// a text line's height on that page; -1 without a page.
struct PageFoot {
    int free = -1;
    int line = 0;
};

PageFoot pageFoot(win::Window& w, qtui::QtUi& ui, const char* label) {
    const auto* sheet = qobject_cast<QTabWidget*>(ui.widget(w, label));
    const QWidget* front = sheet == nullptr ? nullptr : sheet->currentWidget();
    if (front == nullptr) {
        return {};
    }
    int bottom = 0;
    for (const QWidget* child : front->findChildren<QWidget*>()) {
        if (child->isVisible()) {
            bottom = std::max(bottom, child->mapTo(front, QPoint(0, child->height())).y());
        }
    }
    return {front->height() - bottom, front->fontMetrics().height()};
}

// The tool's sheet shows no strip unless the tool has tabs to click; `stripless` is that sheet,
// or null for a tool whose pages without a strip are not all of one height.
void tour(const CalculatorIdentity& identity, MakeProgram make,
          const std::vector<std::string>& clickable = {}, const char* stripless = frame::kSheet) {
    testkit::desktopApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->weigh(2.5);
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    std::vector<std::string> tabs{"not looked at"};
    program::DesktopTour t(identity.title);
    // The scale is unplugged from the scale service and plugged in again: the window says so
    // in words, then shows the weight again.
    const std::string away = "Scale not answering on /dev/ttyUSB0.";
    const auto shows = [](const char* label, std::string text) {
        return [label, text](const win::Window& w) { return w.text(label) == text; };
    };
    PageFoot foot;
    t.then(identity.title,
           [&](win::Window& w, qtui::QtUi& ui) {
               tabs = program::clickableTabs(ui.topWidget(w));
               foot = stripless == nullptr ? PageFoot{} : pageFoot(w, ui, stripless);
           })
        .showsThroughBridge(identity.code)
        .then(identity.title, [&](win::Window&, qtui::QtUi&) { scale->goesAway("/dev/ttyUSB0"); })
        .steps([&](program::Smoke& s) {
            s.until(identity.title, shows(frame::kScaleStatus, away))
                .until(identity.title, shows(frame::kReading, "No Response"))
                .screenshot(identity.title,
                            QM_SCREENSHOT_DIR "/" + identity.name + "-unplugged.png");
        })
        .look(identity.title)
        .then(identity.title, [&](win::Window&, qtui::QtUi&) { scale->weigh(2.5); })
        .steps([&](program::Smoke& s) {
            s.until(identity.title, shows(frame::kReading, "2.50 lb"))
                .until(identity.title, shows(frame::kScaleStatus, ""));
        })
        .screenshot(QM_SCREENSHOT_DIR "/" + identity.name + ".png");
    // The scale's title stands under the scale choice while there is one; without a title no
    // empty line is left in its place.
    PanelLines titled;
    PanelLines untitled;
    t.then(identity.title, [&](win::Window& w, qtui::QtUi& ui) { titled = panelLines(w, ui); })
        .then(identity.title, [&](win::Window&, qtui::QtUi&) { scale->title(""); })
        .steps([&](program::Smoke& s) {
            s.until(identity.title,
                    [](const win::Window& w) { return w.hidden(frame::kScaleTitle); });
        })
        .then(identity.title, [&](win::Window& w, qtui::QtUi& ui) { untitled = panelLines(w, ui); })
        .look(identity.title);
    EXPECT_EQ(t.run(make(scale)), 0);
    EXPECT_TRUE(titled.titleShown);
    EXPECT_TRUE(titled.titleWhole);
    EXPECT_FALSE(untitled.titleShown);
    // No more than the spacing between two lines: an empty line would be a text's height.
    EXPECT_GE(untitled.freeBelowChoice, 0);
    EXPECT_LT(untitled.freeBelowChoice, titled.freeBelowChoice + 8);
    EXPECT_LT(untitled.freeBelowChoice, 12);
    EXPECT_EQ(t.faults(), std::vector<std::string>{});
    EXPECT_EQ(t.seen(), (std::vector<std::string>{identity.title, identity.title, identity.title,
                                                  identity.title}));
    EXPECT_EQ(tabs, clickable);
    // The page ends under its last row: no empty band of a hidden strip's height under it.
    if (stripless != nullptr) {
        EXPECT_GE(foot.free, 0);
        EXPECT_LT(foot.free, foot.line) << "an empty band under the page";
    }
}

TEST(WeightCalculatorsDesktop, MassMatch) {
    tour(kMassMatch, [](auto scale) { return programOf<MassMatchWindow>(kMassMatch, scale); });
}

TEST(WeightCalculatorsDesktop, MassReckoner) {
    tour(kMassReckoner,
         [](auto scale) { return programOf<MassReckonerWindow>(kMassReckoner, scale); });
}

TEST(WeightCalculatorsDesktop, PieceTally) {
    tour(
        kPieceTally, [](auto scale) { return programOf<PieceTallyWindow>(kPieceTally, scale); },
        {"Wrong Scale", "Status"}, nullptr);
}

TEST(WeightCalculatorsDesktop, UnitSwap) {
    tour(kUnitSwap, [](auto scale) { return programOf<UnitSwapWindow>(kUnitSwap, scale); });
}

}  // namespace
}  // namespace qm::calculators
