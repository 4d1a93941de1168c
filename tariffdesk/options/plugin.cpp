// The option routines as the main window takes them: their layout rows, one table that binds
// the window's controls to the routines, and the routines of the frame's named points. Every
// routine runs over the frame of the event in hand; the rating the routines ask for is posted
// once, when the event's routine returns.

#include <memory>
#include <string>
#include <vector>

#include "tariffdesk/options/dates.hpp"
#include "tariffdesk/options/extras.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/layout.hpp"
#include "tariffdesk/options/option_routines.hpp"
#include "tariffdesk/plugin.hpp"

namespace qm::tariffdesk {

namespace {

using options::OptionMemory;
using options::OptionRoutines;
using Member = bool (OptionRoutines::*)();

// One routine with the controls that run it. A control's place in one list or the other decides
// whether the routine runs before or after the window manager's own handling.
struct Bound {
    Member routine;
    // Turned into When::Before bindings by bindings(). The names are views, so they must refer to
    // text that outlives the table, as string literals do.
    std::vector<std::string_view> accepted{};
    // Turned into When::After bindings. The empty default lets a row leave it out.
    std::vector<std::string_view> acceptedAfter{};
};

// Which controls run which routine when accepted (before the window manager's own handling,
// or after it).
const std::vector<Bound>& acceptedBindings() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. To make a new check rerun its tab, add its name to that tab's row; a name put
    // in both lists would run the routine twice for each acceptance.
    static const std::vector<Bound> kBindings = {
        {&OptionRoutines::retailExpressOptions,
         {"?OPT_R_EX:PIECE", "?CHCK_R_EX:SUNDAYDELIVERY"},
         {"?CHCK_R_EX:1030DELIVERY", "?CHCK_R_PME:DIMWTNONRECT"}},
        {&OptionRoutines::retailPriorityMailOptions,
         {"?OPT_R_PM:PIECE", "?CHCK_R_PM:MILITARY", "?CHCK_R_PM:BALLOON", "?CHCK_R_PM:DIMWEIGHT",
          "?CHCK_R_PM:DIMWTNONRECT"}},
        {&OptionRoutines::retailFirstClassOptions,
         {"?OPT_R_FC:PIECE", "?CHCK_R_FC:NONMACHINABLE", "?OPT_R_FC:STAMPMETER"}},
        {&OptionRoutines::retailGroundOptions,
         {"?OPT_R_PP:PIECE", "?CHCK_R_PP:BALLOON", "?CHCK_R_PP:OVERSIZE", "?CHCK_R_PP:LOR"}},
        {&OptionRoutines::retailMediaMailOptions, {"?OPT_R_MM:PIECE"}},
        {&OptionRoutines::retailLibraryMailOptions, {"?OPT_R_LM:PIECE"}},
        {&OptionRoutines::commercialExpressOptions,
         {"?OPT_C_EX:PIECE", "?CHCK_C_EX:SUNDAYDELIVERY"},
         {"?CHCK_C_EX:1030DELIVERY", "?CHCK_C_PME:DIMWTNONRECT"}},
        {&OptionRoutines::commercialPriorityMailOptions,
         {"?CHCK_C_PM:DIMWEIGHT", "?CHCK_C_PM:BALLOON", "?CHCK_C_PM:MILITARY", "?OPT_C_PM:PIECE",
          "?CHCK_C_PM:DIMWTNONRECT"}},
        {&OptionRoutines::regionalBoxOptions, {"?OPT_C_PM_RG:PIECE", "?CHCK_C_PM_RG:RETAIL"}},
        {&OptionRoutines::cubicOptions, {"?OPT_C_PM_CU:PIECE"}},
        {&OptionRoutines::criticalMailOptions,
         {"?OPT_C_PM_CM:PIECE", "?CHCK_C_PM_CRITMAIL:SIGNATURE"}},
        {&OptionRoutines::pmodOptions, {"?OPT_C_OD:PIECE", "?OPT_C_OD:ENTRY"}},
        {&OptionRoutines::commercialFirstClassOptions,
         {"?OPT_C_FCM:PIECE", "?CHCK_C_FCM:NONMACHINABLE", "?OPT_C_FCM:PREP",
          "?CHCK_C_FCM:FULLSERVINTELLMAIL", "?CHCK_C_FCM:AUTOMATION"}},
        {&OptionRoutines::firstClassPackageOptions,
         {"?OPT_C_FCP:PIECE", "?OPT_C_FCP:PREP", "?CHCK_C_FCP:ADDSURCHARGE"}},
        // The direct-container check reruns the tab as well: its bit follows the check.
        {&OptionRoutines::standardMailOptions,
         {"?OPT_C_STD:PIECE", "?OPT_C_STD:SORT", "?OPT_C_STD:AUTOM", "?CHCK_C_STD:NONMACHINABLE",
          "?CHCK_C_STD:DETACHEDLABEL", "?CHCK_C_STD:NONBARCODED", "?OPT_C_STD:ENTRY",
          "?CHCK_C_STD:FULLSERVINTELLMAIL"},
         {"?CHCK_C_STD:DETACHEDMKTLABEL", "?CHCK_C_STD:DIRECTCONTAINER"}},
        {&OptionRoutines::parcelSelectLightweightOptions,
         {"?OPT_C_PS_LW:PIECE", "?OPT_C_PS_LW:IRREGULAR", "?OPT_C_PS_LW:SORT",
          "?OPT_C_PS_LW:ENTRY"}},
        {&OptionRoutines::parcelSelectDestinationOptions,
         {"?OPT_C_PS_DST:PIECE", "?OPT_C_PS_DST:NONMACHINABLE", "?OPT_C_PS_DST:OVERSIZE",
          "?OPT_C_PS_DST:BALLOON", "?OPT_C_PS_DST:ENTRY", "?OPT_C_PS_DST:SCF3DIGIT",
          "?OPT_C_PS_DST:SPECIALHANDLING", "?CHCK_C_PS:DIMWTNONRECT"}},
        {&OptionRoutines::parcelSelectPresortOptions,
         {"?OPT_C_PS_PRS:PIECE", "?OPT_C_PS_PRS:SORT", "?OPT_C_PS_PRS:BALLOON",
          "?OPT_C_PS_PRS:OVERSIZE"},
         {"?CHCK_C_PSG:DIMWTNONRECT"}},
        {&OptionRoutines::commercialMediaMailOptions, {"?OPT_C_MM:PIECE", "?OPT_C_MM:SORT"}},
        {&OptionRoutines::commercialLibraryMailOptions, {"?OPT_C_LM:PIECE", "?OPT_C_LM:SORT"}},
        {&OptionRoutines::boundPrintedMatterOptions,
         {"?OPT_C_BB:PIECE", "?OPT_C_BB:SORT", "?OPT_C_BB:ENTRY"},
         {"?CHCK_C_BB:FULLSERVINTELMAIL"}},
        {&OptionRoutines::parcelReturnOptions,
         {"?OPT_C_PR:PIECE", "?OPT_C_PR:ENTRY"},
         {"?CHCK_C_PR:NONMACHINABLE", "?CHCK_C_PR:BALLOON", "?CHCK_C_PR:OVERSIZE"}},
        {&OptionRoutines::computeSimpleSamples,
         {"?HILEVELPREP", "?PREPARATION", "?ENTRY", "?PIECETYPE"}},
        {&OptionRoutines::takeRateType, {}, {options::label::kRateType}},
        {&OptionRoutines::applyWeightUnit, {options::label::kWeightUnit}},
        {&OptionRoutines::setMailingDate, {options::label::kDateOption}},
        {&OptionRoutines::checkMailingDate, {options::label::kOpenCalendar}},
        {&OptionRoutines::copyQueryString, {options::label::kCopyQueryString}},
        {&OptionRoutines::resetExtraServices, {"?BTN:EXTSVC:RESETALL"}},
        {&OptionRoutines::resetInsuranceGroup, {"?BTN:EXTSVC:RESET2"}},
        {&OptionRoutines::resetDeliveryGroup, {"?BTN:EXTSVC:RESET1"}},
    };
    return kBindings;
}

// A single control with its routine. The kind of event is not stored here: bindings() registers
// the rows of fieldBindings as On::Changed and those of selectionBindings as On::NewSelection.
struct SelectionBound {
    std::string_view control;
    Member routine;
};

// The entries and spin boxes: each runs its routine whichever way its value changed.
const std::vector<SelectionBound>& fieldBindings() {
    using namespace options;
    // The three dimensions share one routine, so a change to one of them runs the same step. The
    // declared value and COD amount go straight to a recompute request.
    static const std::vector<SelectionBound> kBindings = {
        {label::kLength, &OptionRoutines::takeDimensions},
        {label::kWidth, &OptionRoutines::takeDimensions},
        {label::kHeight, &OptionRoutines::takeDimensions},
        {label::kZone, &OptionRoutines::takeZone},
        {label::kDeclaredValue, &OptionRoutines::requestRecompute},
        {label::kCodAmount, &OptionRoutines::requestRecompute},
    };
    return kBindings;
}

const std::vector<SelectionBound>& selectionBindings() {
    using namespace options;
    // The sheets are bound by container and not by single tab. The commercial sheet and its
    // Priority Mail sheet share a routine, while the Parcel Select sheet has its own.
    static const std::vector<SelectionBound> kBindings = {
        {label::kSheetGeneral, &OptionRoutines::selectPriceTab},
        {label::kSheetRetail, &OptionRoutines::selectRetailTab},
        {label::kSheetCommercial, &OptionRoutines::selectCommercialTab},
        {label::kSheetPm, &OptionRoutines::selectCommercialTab},
        {label::kSheetPs, &OptionRoutines::selectParcelSelectTab},
    };
    return kBindings;
}

// A routine over the frame of the event, with the rating it asks for posted once at its end.
template <class F>
Routine routine(std::shared_ptr<OptionMemory> memory, F act) {
    // The closure holds its own shared pointer, so the memory lives as long as some binding or
    // hook does. The OptionRoutines object, in contrast, is new for each event: whatever must last
    // from one event to the next belongs in OptionMemory and not in its members.
    return [memory, act](DeskFrame& frame) {
        OptionRoutines r(frame, *memory);
        const bool stop = act(r);
        // Called after the whole routine has run, so that a rating posted here sees the codes and
        // indicators in their final state. The stop flag is taken beforehand and returned as it
        // was.
        r.flush();
        return stop;
    };
}

// Adapts a plain member function to the form that routine() takes. The member pointer is captured
// by value, so the table row it came from is not needed later.
Routine member(const std::shared_ptr<OptionMemory>& memory, Member m) {
    return routine(memory, [m](OptionRoutines& r) { return (r.*m)(); });
}

// Flattens the tables into one list with one binding per control. Names are copied into strings,
// and each binding shares the same memory, which is how a value kept by one routine reaches the
// next event's routine.
std::vector<Binding> bindings(const std::shared_ptr<OptionMemory>& memory) {
    std::vector<Binding> out;
    // A row yields as many bindings as it has names: Parcel Return has two in the first list and
    // three in the second, hence five bindings to one routine.
    for (const Bound& b : acceptedBindings()) {
        for (std::string_view c : b.accepted) {
            out.push_back({std::string(c), On::Accepted, When::Before, member(memory, b.routine)});
        }
        for (std::string_view c : b.acceptedAfter) {
            out.push_back({std::string(c), On::Accepted, When::After, member(memory, b.routine)});
        }
    }
    for (const SelectionBound& b : selectionBindings()) {
        out.push_back(
            {std::string(b.control), On::NewSelection, When::Before, member(memory, b.routine)});
    }
    // The extra service checks come from their own table, so a service added there gets its
    // binding without a change here.
    for (const options::ExtraService& s : options::extraServices()) {
        out.push_back({std::string(s.check), On::Accepted, When::Before,
                       member(memory, &OptionRoutines::requestRecompute)});
    }
    for (const SelectionBound& b : fieldBindings()) {
        out.push_back(
            {std::string(b.control), On::Changed, When::Before, member(memory, b.routine)});
    }
    for (const options::DeclaredValueButton& b : options::declaredValueButtons()) {
        // Copied to a local so that the closure holds the number itself and not a reference to the
        // table entry. Each button gets its own amount this way, although all of them run the same
        // routine.
        const double amount = b.amount;
        out.push_back({std::string(b.label), On::Accepted, When::Before,
                       routine(memory, [amount](OptionRoutines& r) {
                           return r.takeDeclaredValueButton(amount);
                       })});
    }
    // Bound to field events, unlike the other simple samples controls, which react to acceptance
    // or a new selection.
    out.push_back({"?CHCK_C_SIMPSAM:DAL", On::FieldEvent, When::Before,
                   member(memory, &OptionRoutines::computeSimpleSamples)});
    // The frame takes the chosen band's volume first.
    out.push_back({std::string(options::label::kSimpleSamplesList), On::NewSelection, When::After,
                   member(memory, &OptionRoutines::computeSimpleSamples)});
    return out;
}

}  // namespace

// Assembles the plugin around a single OptionMemory. Making a second one for some of the hooks
// would split the state that the event routines and the named points are meant to share.
OptionPlugin optionPlugin() {
    auto memory = std::make_shared<OptionMemory>();
    OptionPlugin p;
    // The layout comes first because the options kept in memory are derived from it on the next
    // line. Both are in place before a binding can run.
    p.layout = options::optionLayout();
    memory->options = options::layoutOptions(p.layout);
    p.bindings = bindings(memory);
    p.startValues = member(memory, &OptionRoutines::startValues);
    p.highlightSelections = member(memory, &OptionRoutines::highlightSelections);
    p.finishInit = member(memory, &OptionRoutines::finishInit);
    p.opened = member(memory, &OptionRoutines::opened);
    p.highlightRateType = member(memory, &OptionRoutines::highlightRateType);
    // This hook and the next build their OptionRoutines directly, since they do not fit the form
    // that routine() wraps: they return no stop flag, and the second takes the price texts by
    // reference. Neither calls flush, so code that needs a rating posted should go through
    // member() instead.
    p.setExtraServiceInputs = [memory](DeskFrame& frame) {
        OptionRoutines(frame, *memory).setExtraServiceInputs();
    };
    p.addPeakSurcharge = [memory](DeskFrame& frame, PriceTexts& texts) {
        OptionRoutines(frame, *memory).addPeakSurcharge(texts);
    };
    return p;
}

}  // namespace qm::tariffdesk
