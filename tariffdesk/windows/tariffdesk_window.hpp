#pragma once
// The main window of TariffDesk: the frame around the option routines. It builds the window
// from its one layout table, starts the option state, dispatches the window's events to the
// routines bound to their controls, and rates on user event 1222: it fills the rate query from
// the option state and the entries, calls the engine and shows the prices, the lines that
// describe the rating, the query parameters and the extras. It also holds the rate-table
// buttons, the start of the periodicals calculator and the Simple Samples inputs.
//
//   TariffDeskWindow w({.error = &ctx.error(), .settings = &ctx.settings()}, optionPlugin());
//   w.Run();
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/error_class.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "tariffdesk/plugin.hpp"

namespace qm::tariffdesk {

struct DeskSetup {
    win::ErrorClass* error = nullptr;         // the procedure name "Main" is entered on it
    win::WindowSettings* settings = nullptr;  // the window's place, section "Main"
    std::string programFolder{};  // where sibling programs lie; empty: this program's folder
    uint8_t callerCode = 0;       // the program that started this one (command line)
    // Hands a text to the program of that file name when it runs already (the bridge): true
    // when it took it. Empty: a sibling program is always started.
    std::function<bool(const std::string& program, const std::string& text)> handToRunning{};
};

class TariffDeskWindow final : public win::WindowManager, public DeskFrame {
  public:
    TariffDeskWindow(DeskSetup setup, OptionPlugin plugin);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeEvent() override;
    win::Level TakeFieldEvent() override;
    win::Level TakeNewSelection() override;
    win::Level TakeWindowEvent() override;

    // Rates the piece on the window (user event 1222).
    void ComputeRate();

    // DeskFrame.
    win::Window& window() override { return WindowManager::window(); }
    OptionState& state() override { return state_; }
    RateQuery& query() override { return query_; }
    void requestRate() override { post(kComputeRateEvent); }
    void enableRateTableButtons(bool ok) override;
    const std::vector<win::TabInfo>& tabList() override { return tabs_; }
    const RateTypeMarks& rateTypeMarks() override { return marks_; }
    SimpleSamplesInput& simpleSamples() override { return simpleSamples_; }
    SimpleSamplesChoices simpleSamplesChoices() override;
    QueryParamList& queryParams() override { return params_; }
    ExtraList& extras() override { return extras_; }
    void redrawLists() override;

    // The window's own routines.
    bool TakeWeightEntry();
    bool QuickWeight(double ounces);
    bool ShowRateTable() { return rateTable(false); }
    bool PrintRateTable() { return rateTable(true); }
    bool StartGazetteDesk();
    bool ShowQueryParameters();
    bool ShowExtras();
    bool ShowEffectiveWeight();
    bool ShowMinimumWeight();
    bool ShowMaximumWeight();
    // The rate-case check, written to the debugger output.
    void CheckRateCase();

  private:
    bool rateTable(bool print);
    // Runs the routines bound to the event's control; true when one stopped.
    bool dispatchBound(On on, When when);
    bool run(const Routine& r) { return r && r(*this); }
    // The window's start before it opens; true when a routine it ran stopped.
    bool setUp();
    void startValues();
    void startSimpleSamples();
    void buildTabList();
    void createRateTypeMarks();
    void showRateTypeByTab();
    void showFailure();
    void showRefusal(win::ControlId refused);
    void showSuccess();
    void showDimensionResult();
    void showFeeToAdd(double fee);
    void setResultTexts(const std::string& all);

    DeskSetup setup_;
    OptionPlugin plugin_;
    std::vector<Binding> bindings_;
    OptionState state_;
    RateQuery query_;
    SimpleSamplesInput simpleSamples_;
    QueryParamList params_;
    ExtraList extras_;
    std::vector<win::TabInfo> tabs_;
    RateTypeMarks marks_;
    RATECASECHECK rateCaseCheck_{};
};

}  // namespace qm::tariffdesk
