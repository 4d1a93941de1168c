// The routines every tab shares: tab dispatch, weight unit, dimensions, rate type, zone,
// extras availability and the colouring of the current choices.

#include <array>
#include <string>

#include "tariffdesk/options/dates.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/layout.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

using Member = bool (OptionRoutines::*)();

// The routine of each tab, by the tab's number in its sheet.
constexpr std::array<Member, 7> kRetailTabs = {
    &OptionRoutines::retailExpressOptions,     &OptionRoutines::retailPriorityMailOptions,
    &OptionRoutines::retailFirstClassOptions,  &OptionRoutines::retailFirstClassParcelOptions,
    &OptionRoutines::retailGroundOptions,      &OptionRoutines::retailMediaMailOptions,
    &OptionRoutines::retailLibraryMailOptions,
};
// The position is the tab's number less one, so tab 3 runs cubicOptions. enablePriorityMailTabs
// counts on this order too: tabs from 3 up belong to the second rate type.
constexpr std::array<Member, 5> kPriorityMailTabs = {
    &OptionRoutines::commercialPriorityMailOptions,
    &OptionRoutines::regionalBoxOptions,
    &OptionRoutines::cubicOptions,
    &OptionRoutines::criticalMailOptions,
    &OptionRoutines::pmodOptions,
};

// The routine of each dimensional mode, to run again when a dimension changes.
constexpr std::array<Member, 8> kModeRoutines = {
    nullptr,
    &OptionRoutines::retailPriorityMailOptions,
    &OptionRoutines::commercialPriorityMailOptions,
    &OptionRoutines::cubicOptions,
    &OptionRoutines::retailExpressOptions,
    &OptionRoutines::commercialExpressOptions,
    &OptionRoutines::parcelSelectDestinationOptions,
    &OptionRoutines::parcelSelectPresortOptions,
};

// Options whose first choice at window start is not their first radio.
struct StartChoice {
    std::string_view option;
    int radio;
};
constexpr StartChoice kStartChoices[] = {
    {label::kCommMediaSort, 2}, {label::kCommLibrarySort, 2},
    {label::kReturnEntry, 2},   {label::kWeightUnit, 4},  // none of its three radios: "No Weight"
    {label::kDateOption, 1},
};

// Tabs count from 1 and the array from 0, so tab 1 runs entry 0. A number outside the sheet runs
// nothing and returns false, which callers take as "go on", where true stops the work that would
// follow.
template <size_t N>
bool runTab(OptionRoutines& r, const std::array<Member, N>& routines, int tab) {
    if (tab < 1 || tab > static_cast<int>(N)) {
        return false;
    }
    return (r.*routines[static_cast<size_t>(tab - 1)])();
}

}  // namespace

// ---- Controls ----------------------------------------------------------------------------

bool OptionRoutines::checked(std::string_view label) const {
    return w_.value(label).real() != 0;
}

void OptionRoutines::setChecked(std::string_view label, bool on) {
    w_.setValue(label, on ? 1 : 0);
}

void OptionRoutines::choose(std::string_view label, int n) {
    w_.setChoice(label, n);
}

void OptionRoutines::moveChoice(std::string_view option, int from, int to) {
    if (choice(option) == from) {
        choose(option, to);
    }
}

// Radios count from 1. A number past the option's last radio, or below 1, gives kNoControl, which
// showRadio, enableRadio and captionRadio hand on to the window without a check of their own.
win::ControlId OptionRoutines::radio(std::string_view option, int n) const {
    const std::vector<win::ControlId> radios = w_.members(option);
    if (n < 1 || n > static_cast<int>(radios.size())) {
        return win::kNoControl;
    }
    return radios[static_cast<size_t>(n - 1)];
}

void OptionRoutines::showRadio(std::string_view option, int n, bool shown) {
    w_.setHidden(radio(option, n), !shown);
}

void OptionRoutines::enableRadio(std::string_view option, int n, bool enabled) {
    w_.setDisabled(radio(option, n), !enabled);
}

void OptionRoutines::captionRadio(std::string_view option, int n, std::string_view caption) {
    w_.setText(radio(option, n), std::string(caption));
}

void OptionRoutines::setCode(rt::FixedText<5>& field, int code) const {
    field = std::to_string(code);
}

void OptionRoutines::setCodes(const CodeSet& codes) {
    const std::pair<rt::FixedText<5>*, int> fields[] = {
        {&s_.priceType, codes.priceType}, {&s_.mailClass, codes.mailClass},
        {&s_.mailPrep, codes.prep},       {&s_.mailSort, codes.sort},
        {&s_.mailEntry, codes.entry},
    };
    for (const auto& [field, code] : fields) {
        // A code of 0 means "leave as it is", so a set may name just the codes it changes; the
        // field then keeps what an earlier tab or choice gave it.
        if (code != 0) {
            setCode(*field, code);
        }
    }
}

void OptionRoutines::tabCodes(std::string_view service, const CodeSet& codes) {
    setService(service);
    // Indicators set for the tab before must not carry over into this one's, and setCodes does not
    // touch them.
    s_.indicatorsA = 0;
    s_.indicatorsB = 0;
    setCodes(codes);
}

bool OptionRoutines::pieceFrom(std::string_view option, const RadioCodes& map) {
    const std::optional<int> code = codeOf(map, choice(option));
    if (code) {
        setCode(s_.mailPiece, *code);
    }
    return code.has_value();
}

void OptionRoutines::setService(std::string_view prompt) {
    w_.setText(label::kSelectedService, std::string(prompt));
}

void OptionRoutines::flush() {
    if (computeRequested_) {
        // Lowered before the rating is asked for, so a request made while it runs is kept for the
        // next flush instead of being wiped. However many requests came before, one flush asks for
        // one rating.
        computeRequested_ = false;
        frame_.requestRate();
    }
}

// ---- Shared steps -------------------------------------------------------------------------

bool OptionRoutines::beginTab(const TabFrame& tab) {
    // A nonstandard-size class belongs to the piece that was classified: a size-priced tab
    // classifies its own piece again, any other tab has none.
    memory_.nonstandardCount = 0;
    memory_.nonstandardClasses = {};
    s_.dimMode = tab.dimMode;
    if (tab.dimMode != 0) {
        // Cubic sizes are kept apart from the sizes for dimensional weight, so each kind of tab
        // gets back its own three numbers. takeDimensions makes the same choice when it stores
        // them, and the two must agree.
        const std::array<double, 3>& set =
            tab.dimMode == dim_mode::kCubic ? s_.cubicSet : s_.dimWeightSet;
        w_.refreshValue(label::kLength, set[0]);
        w_.refreshValue(label::kWidth, set[1]);
        w_.refreshValue(label::kHeight, set[2]);
    }
    if (tab.pm == PmFamily::Commercial) {
        s_.lastPmCommercial = 1;
    } else if (tab.pm == PmFamily::Retail) {
        s_.lastPmRetail = 1;
    }
    if (tab.captions) {
        // This may force the first rate type and so change rateTypeFirst, which the return below
        // reads; it has to come before that test.
        setRateTypeCaptions(tab.captions->kind, tab.captions->hide);
    }
    choose(label::kWeightUnit, static_cast<int>(tab.unit));
    applyWeightUnit();
    // False when the tab is meant for the second rate type only and the first is on. By then the
    // unit is set and a rating has been requested all the same.
    return !(tab.secondRateTypeOnly && s_.rateTypeFirst != 0);
}

// ---- Window start -------------------------------------------------------------------------

bool OptionRoutines::startValues() {
    w_.setText(label::kWeightPrompt, "No Weight");
    w_.hide(label::kDimensions);
    w_.setText(label::kShowDate, "");
    for (const std::string& option : memory_.options) {
        choose(option, 1);
    }
    // The loop above put the options on their first radio; these exceptions have to follow it, or
    // it would overwrite them.
    for (const StartChoice& start : kStartChoices) {
        choose(start.option, start.radio);
    }
    for (const auto& [n, caption] : dateOptionCaptions()) {
        captionRadio(label::kDateOption, n, caption);
    }
    if (setMailingDate()) {
        return true;
    }
    // The state is set directly here, without chooseRateType, so the Priority Mail sub-tabs are
    // not yet enabled or disabled; opened does that through takeRateType.
    s_.rateTypeFirst = 1;
    s_.rateTypeSecond = 0;
    setRateTypeCaptions(rate_type::kCommercial, false);
    choose(label::kRateType, 1);
    return highlightRateType();
}

bool OptionRoutines::opened() {
    // The first rating is made on the commercial Priority Mail tab: the window opens on it.
    choose(label::kSheetGeneral, 2);
    choose(label::kSheetCommercial, commercial_tab::kPriorityMail);
    return takeRateType();
}

// ---- Tabs ---------------------------------------------------------------------------------

bool OptionRoutines::selectPriceTab() {
    // Cleared here and raised again by beginTab for a tab that names a Priority Mail family.
    s_.lastPmCommercial = 0;
    s_.lastPmRetail = 0;
    switch (choice(label::kSheetGeneral)) {
        case 1:
            return selectRetailTab();
        case 2:
            return selectCommercialTab();
        default:
            return false;
    }
}

bool OptionRoutines::selectRetailTab() {
    w_.hide(label::kDimensions);
    setSimpleSamplesTab(false);
    if (setExtrasAvailability(0)) {
        return true;
    }
    w_.hide(label::kNonstandardPrompt);
    w_.hide(label::kNonstandardFee);
    return runTab(*this, kRetailTabs, choice(label::kSheetRetail));
}

bool OptionRoutines::selectCommercialTab() {
    using namespace commercial_tab;
    const int tab = choice(label::kSheetCommercial);
    w_.hide(label::kDimensions);
    w_.hide(label::kNonstandardPrompt);
    w_.hide(label::kNonstandardFee);
    // A first answer by zone alone: zone 4 keeps the boxes hidden, zone 5 shows them.
    // selectPriorityMailTab then settles it by sub-tab.
    if (tab == kPriorityMail && w_.value(label::kZone).real() >= 5) {
        w_.unhide(label::kDimensions);
    }
    // Switched off before the dispatch, whichever tab comes next, so that the unit, zone and IMpb
    // controls come back after Simple Samples; its own case switches them off again.
    setSimpleSamplesTab(false);
    if (setExtrasAvailability(0)) {
        return true;
    }
    bool stop = false;
    switch (tab) {
        case kExpress:
            stop = commercialExpressOptions();
            break;
        case kPriorityMail:
            stop = selectPriorityMailTab();
            break;
        case kFirstClass:
            stop = commercialFirstClassOptions();
            break;
        case kPackage:
            stop = firstClassPackageOptions();
            break;
        case kStandard:
            stop = standardMailOptions();
            break;
        case kParcelSelect:
            stop = selectParcelSelectTab();
            break;
        case kMedia:
            stop = commercialMediaMailOptions();
            break;
        case kLibrary:
            stop = commercialLibraryMailOptions();
            break;
        case kBoundPrinted:
            stop = boundPrintedMatterOptions();
            break;
        case kParcelReturn:
            stop = setExtrasAvailability(2) || parcelReturnOptions();
            break;
        case kSimpleSamples:
            stop = setExtrasAvailability(1);
            // Done even when stop is already true, so that the screen matches the tab; just the
            // pricing is skipped.
            setSimpleSamplesTab(true);
            stop = stop || computeSimpleSamples();
            break;
        default:
            break;
    }
    return stop;
}

// Simple Samples are priced by volume band from their own choices: the weight, the zone, the
// IMpb check and the rate tables have nothing to act on there. The result columns are
// captioned for the pricing on screen, whichever tab was left.
void OptionRoutines::setSimpleSamplesTab(bool on) {
    s_.simpleSamplesTab = on ? 1 : 0;
    w_.setText(label::kPerPoundLabel, on ? "Entry Handling Fee" : "Per-Pound");
    w_.setText(label::kExtrasLabel, on ? "DAL/DML Fee" : "Extras");
    for (std::string_view c : {label::kWeightUnit, label::kZone, label::kImpbCheck}) {
        enableIf(c, !on);
    }
    // Leaving the tab does not undo the weight entry and the quick lists here: applyWeightUnit,
    // which beginTab runs, sets them again from the unit chosen.
    if (on) {
        w_.disable(label::kWeightEntry);
        w_.hide(label::kQuickUnder);
        w_.hide(label::kQuickOver);
        frame_.enableRateTableButtons(false);
    }
}

bool OptionRoutines::selectPriorityMailTab() {
    if (setRateTypeCaptions(rate_type::kCommercial, false)) {
        return true;
    }
    const int tab = choice(label::kSheetPm);
    const bool farZone = w_.value(label::kZone).real() > 4;
    // Sub-tab 1 shows the sizes beyond zone 4 and the cubic one (3) at any zone; for the others
    // they are hidden here.
    showIf(label::kDimensions, (tab == 1 && farZone) || tab == 3);
    return runTab(*this, kPriorityMailTabs, tab);
}

bool OptionRoutines::selectParcelSelectTab() {
    // The rate-type radios are hidden for Parcel Select, but this kind does not force a choice, so
    // the type already chosen stays in the state.
    if (setRateTypeCaptions(rate_type::kCommercial, true)) {
        return true;
    }
    // Parcel Select has been priced by its sizes only since dimensional weight came to it:
    // before, no box asks for sizes the rating ignores.
    const bool bySize = since(switch_date::kRate023);
    switch (choice(label::kSheetPs)) {
        case 1:
            w_.hide(label::kDimensions);
            return parcelSelectLightweightOptions();
        case 2:
            showIf(label::kDimensions, bySize);
            return parcelSelectDestinationOptions();
        case 3:
            showIf(label::kDimensions, bySize);
            return parcelSelectPresortOptions();
        default:
            return false;
    }
}

// ---- Weight, dimensions, zone -------------------------------------------------------------

bool OptionRoutines::applyWeightUnit() {
    const int unit = choice(label::kWeightUnit);
    const bool pounds = unit == static_cast<int>(Unit::Pounds);
    const bool ounces = unit == static_cast<int>(Unit::Ounces);
    if (pounds || ounces) {
        // Each unit has its own stored weight, so a change of unit brings back the one kept for it
        // and converts nothing: 2 pounds does not become 32 ounces.
        w_.refreshValue(label::kWeightEntry, pounds ? s_.weightLbs : s_.weightOz);
        w_.setText(label::kWeightPrompt, pounds ? "In Pounds" : "In Ounces");
    } else {
        // The box goes to 0, while this routine leaves both stored weights alone for when a unit
        // is chosen again.
        w_.setValue(label::kWeightEntry, 0);
        w_.setText(label::kWeightPrompt, "No Weight");
    }
    enableIf(label::kWeightEntry, pounds || ounces);
    showIf(label::kQuickUnder, ounces);
    showIf(label::kQuickOver, ounces);
    w_.select(label::kWeightEntry);
    requestCompute();
    return false;
}

bool OptionRoutines::takeDimensions() {
    // Mode 0 means a tab without sizes and its table entry is null, so it must not reach the call
    // below; a mode past the table is refused as well.
    if (s_.dimMode <= 0 || s_.dimMode >= static_cast<int16_t>(kModeRoutines.size())) {
        return false;
    }
    std::array<double, 3>& set = s_.dimMode == dim_mode::kCubic ? s_.cubicSet : s_.dimWeightSet;
    // Stored before the routine runs, because beginTab refills the boxes from this set: in the
    // other order the old sizes would replace those just typed.
    set = {number(label::kLength), number(label::kWidth), number(label::kHeight)};
    return (this->*kModeRoutines[static_cast<size_t>(s_.dimMode)])();
}

// The Priority Mail tabs show their dimensions by the zone, so a new zone reruns the one on
// screen. Which tab that is comes from the sheets themselves: a tab visited before and left
// (the retail Priority Mail tab, then Retail Ground) must not price its class under another.
// The tab routines put the focus on the weight entry; the window keeps it in the zone entry,
// as in every entry the user types into.
bool OptionRoutines::takeZone() {
    switch (choice(label::kSheetGeneral)) {
        case 1:
            if (choice(label::kSheetRetail) == retail_tab::kPriorityMail) {
                return retailPriorityMailOptions();
            }
            break;
        case 2:
            if (choice(label::kSheetCommercial) == commercial_tab::kPriorityMail) {
                // Goes through takeRateType, not straight to the sub-tab, so that the rate-type
                // marks are drawn again after the tab's routine.
                return takeRateType();
            }
            break;
        default:
            break;
    }
    requestCompute();
    return false;
}

// ---- Rate type ----------------------------------------------------------------------------

bool OptionRoutines::takeRateType() {
    w_.hide(label::kDimensions);
    if (chooseRateType(choice(label::kRateType))) {
        return true;
    }
    // The marks come last, as they copy captions that the tab's routine may have changed. They are
    // skipped when the tab stops.
    return selectCommercialTab() || highlightRateType();
}

// The rate-type choice into the option state and the Priority Mail sub-tabs that follow it.
bool OptionRoutines::chooseRateType(int radioChosen) {
    // After a choice of 1 or 2 exactly one of the two flags is 1; any other number leaves both as
    // they were.
    if (radioChosen == 1 || radioChosen == 2) {
        s_.rateTypeFirst = radioChosen == 1 ? 1 : 0;
        s_.rateTypeSecond = radioChosen == 2 ? 1 : 0;
    }
    return enablePriorityMailTabs();
}

bool OptionRoutines::setRateTypeCaptions(int kind, bool hide) {
    using namespace rate_type;
    w_.enable(label::kRateTypeSecond);
    bool forceFirst = false;
    std::pair<std::string_view, std::string_view> captions{" Commercial Base ",
                                                           " Commercial Plus "};
    if (kind == kProfit) {
        captions = {" Regular ", " Non-Profit "};
    } else if (kind == kReturn) {
        captions = {" Destination Entry ", " Full Network "};
        if (since(switch_date::kRate016)) {
            hide = true;
            forceFirst = true;
        }
    } else if (kind == kPackage) {
        // From this date the first type is forced but the caller's wish to hide the radios stands;
        // before it they are shown whatever the caller asked.
        if (since(switch_date::kRate017)) {
            forceFirst = true;
        } else {
            hide = false;
        }
    }
    // Captions are set even on hidden radios, since highlightRateType copies them to its labels.
    w_.setText(label::kRateTypeFirst, std::string(captions.first));
    w_.setText(label::kRateTypeSecond, std::string(captions.second));
    showIf(label::kRateTypeFirst, !hide);
    showIf(label::kRateTypeSecond, !hide);
    if (forceFirst && choice(label::kRateType) == 2) {
        // The tab that asked is already running with the new choice: only the state, the
        // sub-tabs and the marks follow it here, so that its routine runs once.
        choose(label::kRateType, 1);
        return chooseRateType(1) || highlightRateType();
    }
    return false;
}

bool OptionRoutines::highlightRateType() {
    const RateTypeMarks& marks = frame_.rateTypeMarks();
    const bool first = s_.rateTypeFirst == 1;
    const std::string_view radios[2] = {label::kRateTypeFirst, label::kRateTypeSecond};
    // One index serves the radios, boxes and labels alike: with the first type chosen, on is 0 and
    // off is 1. The chosen radio is hidden below, and a filled box with its caption stands in for
    // it.
    const int on = first ? 0 : 1;
    const int off = 1 - on;
    const win::ControlId boxes[2] = {marks.firstBox, marks.secondBox};
    const win::ControlId labels[2] = {marks.firstLabel, marks.secondLabel};
    w_.setBackground(radios[1], first ? win::kNoColour : kCurrentChoiceColour);
    if (!first) {
        w_.setBackground(radios[0], win::kNoColour);
    }
    w_.setFill(boxes[on], kCurrentChoiceColour);
    w_.unhide(boxes[on]);
    w_.setText(labels[on], w_.text(radios[on]));
    w_.unhide(labels[on]);
    w_.hide(boxes[off]);
    w_.hide(labels[off]);
    w_.hide(radios[on]);
    if (!first) {
        w_.unhide(radios[0]);
        return false;
    }
    for (std::string_view tab : {label::kTabCubic, label::kTabCritical, label::kTabPmod}) {
        w_.setBackground(tab, kOtherChoiceColour);
    }
    // The steps above have just shown the box and label again, so this must come after them. Index
    // 0 is right because the second type has already returned.
    if (since(switch_date::kRate017) &&
        choice(label::kSheetCommercial) == commercial_tab::kPackage) {
        w_.hide(label::kRateType);
        w_.hide(boxes[0]);
        w_.hide(labels[0]);
        w_.hide(radios[0]);
        w_.setText(labels[0], "");
    }
    return false;
}

bool OptionRoutines::enablePriorityMailTabs() {
    const bool second = s_.rateTypeSecond != 0;
    for (std::string_view tab : {label::kTabCubic, label::kTabCritical, label::kTabPmod}) {
        enableIf(tab, second);
    }
    // Sub-tabs 3 to 5 were just disabled, so a sheet left on one of them, say 3, moves to 2. Only
    // the choice and the colours change here; running the new tab's routine is up to the caller,
    // and takeRateType does it next.
    if (!second && choice(label::kSheetPm) >= 3) {
        choose(label::kSheetPm, 2);
        return highlightSelections();
    }
    return false;
}

// ---- Colours and extras -------------------------------------------------------------------

bool OptionRoutines::highlightSelections() {
    for (const win::TabInfo& t : frame_.tabList()) {
        const bool current = w_.chosen(t.sheet) == t.tab;
        w_.setBackground(t.tab, current ? kCurrentChoiceColour : kOtherChoiceColour);
    }
    w_.setBackground(label::kSimpleSamplesList, win::colours::White);
    return false;
}

bool OptionRoutines::setExtrasAvailability(int kind) {
    if (kind == 1 || kind == 2) {
        // Ticks and amounts are cleared before the group is disabled; otherwise
        // setExtraServiceInputs would still send services the user can no longer untick.
        if (resetExtraServices()) {
            return true;
        }
        w_.disable(label::kExtrasGroup);
    } else if (since(switch_date::kRate016)) {
        w_.enable(label::kExtrasGroup);
    }
    const bool samples = kind == 1;
    if (samples) {
        frame_.extras().free();
        frame_.redrawLists();
    }
    // Parcel Return (2) loses its extras but keeps the query string; just Simple Samples hides it
    // and disables its copy button.
    showIf(label::kQueryStringPrompt, !samples);
    enableIf(label::kCopyQueryString, !samples);
    return false;
}

}  // namespace qm::tariffdesk::options
