/*
 * Shows a scale client's state in a window and passes the user's presses back to it. The start,
 * the scale choice, zeroing and the Configure press all end in refresh, which polls the client and
 * then writes the reading, model, title and button states. When the service is first seen running,
 * refresh goes through refreshChoice and applyChoice and so calls itself once more. The controls
 * from rows must be in the window before start.
 */
#include "shells/kit/scale_panel.hpp"

namespace qm::shells {

namespace {

using win::ControlDef;
using win::ControlKind;
using namespace panel;

constexpr win::Colour kBlue = 0xFF0000;
constexpr win::Colour kGrey = 0x808080;

}  // namespace

ScalePanel::ScalePanel(win::Window& window, std::shared_ptr<common::ScaleBridge> bridge,
                       std::function<void()> serviceSeen, std::function<bool()> startService)
    : window_(window),
      client_(std::move(bridge)),
      serviceSeen_(std::move(serviceSeen)),
      startService_(std::move(startService)) {}

// A cell is row, column, and the rows and columns it spans, counted inside its parent: the reading
// at {0, 0, 1, 2} takes columns 0 and 1, which leaves column 2 for ZERO.
std::vector<ControlDef> ScalePanel::rows() {
    return {
        {.kind = ControlKind::Group, .label = kGroup, .text = "Scale", .cell = {0, 0}},
        {.kind = ControlKind::String,
         .label = kReading,
         .parent = kGroup,
         .cell = {0, 0, 1, 2},
         .font = {.points = 16, .weight = win::kWeightBold},
         .align = win::Align::Right},
        {.kind = ControlKind::Button,
         .label = kZero,
         .text = "ZERO",
         .parent = kGroup,
         .cell = {0, 2},
         .tip = "Press to zero the scale"},
        {.kind = ControlKind::String, .label = kModel, .parent = kGroup, .cell = {1, 0, 1, 2}},
        {.kind = ControlKind::Button,
         .label = kConfigure,
         .text = "Configure",
         .parent = kGroup,
         .cell = {1, 2},
         .tip = "Click to open the scale configuration\nscreen, and the steelyard."},
        {.kind = ControlKind::Option,
         .label = kSelect,
         .parent = kGroup,
         .cell = {2, 0, 1, 3},
         .boxed = false},
        {.kind = ControlKind::Radio,
         .label = kPrimary,
         .text = " Primary Scale",
         .parent = kSelect,
         .cell = {0, 0},
         .tip = "Click to use the primary scale."},
        {.kind = ControlKind::Radio,
         .label = kOther,
         .text = " Other Scale",
         .parent = kSelect,
         .cell = {0, 1},
         .tip = "Click to use the alternate scale."},
        {.kind = ControlKind::String, .label = kTitle, .parent = kGroup, .cell = {3, 0, 1, 3}},
        {.kind = ControlKind::String, .label = kStatus, .parent = kGroup, .cell = {4, 0, 1, 3}},
    };
}

void ScalePanel::start() {
    for (const char* blank : {kModel, kStatus}) {
        window_.setText(blank, "");
    }
    client_.showTitle(window_, kTitle);
    window_.setChoice(kSelect, 1);
    // Both radios start disabled, and in this class only refreshChoice enables them again, from
    // what the client reports.
    window_.disable(kPrimary);
    window_.disable(kOther);
    window_.enable(kZero);
    applyChoice();
}

void ScalePanel::applyChoice() {
    // 0 means that no radio is chosen; the first scale is taken then, so the window and the client
    // agree.
    if (window_.choice(kSelect) == 0) {
        window_.setChoice(kSelect, 1);
    }
    // The client's call for the other scale serves the first one as well.
    if (window_.choice(kSelect) == 2) {
        client_.UseAlternateScale();
    } else {
        client_.UsePrimaryScale();
    }
    refresh();
}

void ScalePanel::refreshChoice() {
    if (client_.HasAlternateScale() != 0) {
        window_.enable(kOther);
    } else {
        window_.disable(kOther);
        // The choice goes back to 1 before applyChoice reads it, or the client would be told to
        // use a scale it does not have.
        window_.setChoice(kSelect, 1);
    }
    window_.setDisabled(kPrimary, client_.PrimaryScaleNumber() == 0);
    applyChoice();
}

void ScalePanel::refresh() {
    client_.PollScaleService();
    common::BYTE firstSeen = 0;
    const bool running = client_.CheckScaleService(firstSeen) != 0;
    // Configure and Open Steelyard stay within reach while the scale service is away: they
    // start it again.
    if (running && firstSeen != 0) {
        // This ends only because the first sighting is reported a single time: the nested refresh
        // must get firstSeen as 0, or the calls would go round without end. The nested one has
        // drawn the panel, hence the return below.
        refreshChoice();  // it ends with a refresh of its own
        // Calling an empty std::function throws, and both callbacks are empty by default.
        if (serviceSeen_) {
            serviceSeen_();
        }
        return;
    }
    client_.ShowReading(window_, {&reading_, window_.id(kReading), window_.id(kStatus)});
    window_.setDisabled(kZero, client_.CanZeroScale() == 0);
    window_.setText(kModel, client_.ModelText());
    client_.showTitle(window_, kTitle);
    window_.setFontColour(kModel, client_.PrimaryScaleNumber() != 0 ? kBlue : kGrey);
}

void ScalePanel::zero() {
    // The dashes go to the control alone; reading_ is not touched until ShowReading is handed it
    // again.
    window_.setText(kReading, kZeroing);
    client_.ZeroScale();
    refresh();
}

void ScalePanel::openScaleService() {
    // With a starter, a failed start ends here with nothing shown. Without one, a service that is
    // away still gets the customization call below.
    if (client_.M_STEELYARDISRUNNING == 0 && startService_) {
        if (startService_()) {
            client_.showWhenRunning(client_.M_CUSTOMIZATIONCODE);
        }
        return;
    }
    client_.SetCustomization(client_.M_CUSTOMIZATIONCODE);
}

bool ScalePanel::accepted(win::ControlId control) {
    if (control == window_.id(kZero)) {
        zero();
    } else if (control == window_.id(kConfigure)) {
        openScaleService();
        // Sets the radios from the client again and ends in a refresh, so the panel follows the
        // press without waiting for the next tick.
        refreshChoice();
    } else if (control == window_.id(kSelect)) {
        applyChoice();
    } else {
        return false;
    }
    return true;
}

}  // namespace qm::shells
