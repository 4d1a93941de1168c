#pragma once
// How the option routines plug into the main window. The window (TariffDeskWindow) is the
// frame: it owns the option state, the rate query, the layout table and the compute road
// (user event 1222). The option routines come as one OptionPlugin: their layout rows, one
// table that binds controls to routines, and the routines the frame runs at its named points.
// A routine gets the frame and returns true to stop: the handler that ran it ends at once.
//
//   OptionPlugin p;
//   p.layout = {{.kind = ControlKind::Option, .label = "?OPT_R_MM:PIECE", .parent = "?TAB_R_MM"}};
//   p.bindings = {{.control = "?OPT_R_MM:PIECE", .routine = retailMediaMailOptions}};
//   bool retailMediaMailOptions(DeskFrame& f) {
//       f.state().mailClass = "209";  ...  f.requestRate();  return false;
//   }

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/control.hpp"
#include "platform/window/window.hpp"
#include "tariffdesk/option_state.hpp"
#include "tariffdesk/rate_query.hpp"
#include "tariffdesk/result_lists.hpp"
#include "tariffdesk/simple_samples_input.hpp"

namespace qm::tariffdesk {

// The window's compute event: every change ends in one rating.
inline constexpr win::EventCode kComputeRateEvent = 1222;

// The program's colours: the current choice, the other choices, the panels.
inline constexpr win::Colour kCurrentChoiceColour = win::rgb(218, 165, 32);
inline constexpr win::Colour kOtherChoiceColour = win::rgb(227, 227, 227);
inline constexpr win::Colour kPanelColour = win::colours::ButtonFace;

// The controls the window creates at start to mark the chosen rate type: a panel over each
// of the retail and commercial sheets, a box and a label over each rate-type radio.
struct RateTypeMarks {
    win::ControlId retailPanel = win::kNoControl;
    win::ControlId commercialPanel = win::kNoControl;
    win::ControlId firstBox = win::kNoControl;
    win::ControlId secondBox = win::kNoControl;
    win::ControlId firstLabel = win::kNoControl;
    win::ControlId secondLabel = win::kNoControl;
};

// The three price texts that the peak-season routine may raise after a rating, and the note
// that says by what and why when it did.
struct PriceTexts {
    std::string perPieceRate;
    std::string perPiecePostage;
    std::string postage;
    std::string note;
};

class DeskFrame {
  public:
    virtual win::Window& window() = 0;
    virtual OptionState& state() = 0;
    virtual RateQuery& query() = 0;
    // Posts user event 1222: the rating runs after the handler in hand.
    virtual void requestRate() = 0;
    // Enables the rate-table buttons when ok, else disables them.
    virtual void enableRateTableButtons(bool ok) = 0;
    // Every tab of the window, sorted on the sheet's parent, then the sheet.
    virtual const std::vector<win::TabInfo>& tabList() = 0;
    virtual const RateTypeMarks& rateTypeMarks() = 0;
    // The Simple Samples steps and the choices of the window's Simple Samples options.
    virtual SimpleSamplesInput& simpleSamples() = 0;
    virtual SimpleSamplesChoices simpleSamplesChoices() = 0;
    // The query-parameter list (T3QP) and the extras list (QXT); redraw after a change.
    virtual QueryParamList& queryParams() = 0;
    virtual ExtraList& extras() = 0;
    virtual void redrawLists() = 0;

  protected:
    ~DeskFrame() = default;
};

using Routine = std::function<bool(DeskFrame&)>;

// Changed: a new value of an entry or spin box, however it came (typed and Enter or Tab is
// Accepted; the spin arrows, arrow keys and wheel are NewSelection): one input, one routine.
enum class On { Accepted, NewSelection, FieldEvent, Changed };
enum class When { Before, After };  // before or after the window manager's own handling

// One row of the dispatch table: the control's label, its event and the routine.
struct Binding {
    std::string control;
    On on = On::Accepted;
    When when = When::Before;
    Routine routine;
};

struct OptionPlugin {
    // Rows of the option controls; each names its container of the window's table as parent.
    // The window takes them when it is built.
    std::vector<win::ControlDef> layout;
    std::vector<Binding> bindings;
    // The frame's named points; an empty one does nothing.
    Routine startValues;          // window start: the mailing date, first radios, rate type
    Routine highlightSelections;  // window start and after every new selection
    Routine finishInit;           // the end of the window start, before its place is restored
    Routine opened;               // the window has opened (before the first rating)
    Routine highlightRateType;    // after every event
    std::function<void(DeskFrame&)> setExtraServiceInputs;  // into the query before it rates
    std::function<void(DeskFrame&, PriceTexts&)> addPeakSurcharge;  // after a success
};

// The routines of the program (tariffdesk/options).
OptionPlugin optionPlugin();

// True when the day is on or after the date written "mm-dd-yyyy" ("01-09-2022").
bool onOrAfter(int32_t day, std::string_view date);

}  // namespace qm::tariffdesk
