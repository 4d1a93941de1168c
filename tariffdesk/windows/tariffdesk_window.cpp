#include "tariffdesk/windows/tariffdesk_window.hpp"

#include <algorithm>
#include <cmath>

#include "common/caller_id.hpp"
#include "common/gen_lib.hpp"
#include "common/handed_date.hpp"
#include "common/rate_case_line.hpp"
#include "common/win_api.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/sentences.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/mnemonics.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/query_texts.hpp"
#include "tariffdesk/windows/controls.hpp"
#include "tariffdesk/windows/main_layout.hpp"

namespace qm::tariffdesk {

namespace {

using win::Level;
namespace ev = win::events;

constexpr const char* kGazetteDesk = "GazetteDesk";

// The commercial tabs on which the rate-type choice means something: Priority Mail Express,
// Priority Mail, First-Class Package Service, Standard/Marketing Mail, Parcel Return, Simple
// Samples.
constexpr int kRateTypeTabs[] = {
    options::commercial_tab::kExpress,      options::commercial_tab::kPriorityMail,
    options::commercial_tab::kPackage,      options::commercial_tab::kStandard,
    options::commercial_tab::kParcelReturn, options::commercial_tab::kSimpleSamples};

// The dimension modes that show the effective volume, and the one that shows the cubic range.
namespace dim_mode = options::dim_mode;
constexpr int kVolumeModes[] = {dim_mode::kRetailPriority, dim_mode::kCommercialPriority,
                                dim_mode::kRetailExpress,  dim_mode::kCommercialExpress,
                                dim_mode::kPsDestination,  dim_mode::kPsPresort};
constexpr int kCubicMode = dim_mode::kCubic;

template <class T, size_t N>
bool among(const T (&set)[N], T v) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

// "label value unit", or "label N/A". The value stands left-justified in seven characters;
// one too wide for them takes the weight entry's room, so that every weight the entry takes
// shows as a number.
std::string weightLine(std::string_view label, double value, const std::string& unit,
                       bool unknown) {
    if (unknown || value == 0) {
        return std::string(label) + "N/A";
    }
    std::string shown = rt::left(rt::format(value, "N7.4"));
    if (shown.find('#') != std::string::npos) {
        shown = rt::clip(rt::left(rt::format(value, "N9.4")));
    }
    return std::string(label) + shown + " " + unit;
}

// The engine's descriptions are joined from padded parts ("Flat,  Basic Presort", a blank in
// front): the clerk reads them with one blank between words.
std::string singleSpaced(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' || (!out.empty() && out.back() != ' ')) {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

bool isField(win::ControlKind k) {
    return k == win::ControlKind::Entry || k == win::ControlKind::Spin;
}

// What the user chooses or types into where he stands: the keyboard stays there after the
// routines ran, so that the arrow keys and Tab go on from it.
bool keepsFocus(win::ControlKind k) {
    return isField(k) || k == win::ControlKind::Option || k == win::ControlKind::Radio ||
           k == win::ControlKind::Check || k == win::ControlKind::Sheet;
}

}  // namespace

TariffDeskWindow::TariffDeskWindow(DeskSetup setup, OptionPlugin plugin)
    : setup_(std::move(setup)), plugin_(std::move(plugin)) {
    bindings_ = plugin_.bindings;
    // The window's own controls, after the routines' rows: a routine bound to the same control
    // and event runs first.
    const auto rate = [](DeskFrame& f) {
        f.requestRate();
        return false;
    };
    const auto self = [this](bool (TariffDeskWindow::*m)()) {
        return [this, m](DeskFrame&) { return (this->*m)(); };
    };
    const std::vector<Binding> own = {
        {.control = std::string(control::kWeightEntry),
         .on = On::Changed,
         .routine = self(&TariffDeskWindow::TakeWeightEntry)},
        {.control = std::string(control::kQuickUnder),
         .routine = [this](DeskFrame&) { return QuickWeight(3.3); }},
        {.control = std::string(control::kQuickOver),
         .routine = [this](DeskFrame&) { return QuickWeight(3.4); }},
        {.control = std::string(control::kDisplayRateTable),
         .routine = self(&TariffDeskWindow::ShowRateTable)},
        {.control = std::string(control::kPrintRateTable),
         .routine = self(&TariffDeskWindow::PrintRateTable)},
        {.control = std::string(control::kPeriodicals),
         .routine = self(&TariffDeskWindow::StartGazetteDesk)},
        // A new zone is the option routines' (their zone routine asks for the rating).
        {.control = std::string(control::kImpbCheck), .routine = rate},
    };
    bindings_.insert(bindings_.end(), own.begin(), own.end());
}

// ---- Window start and end ---------------------------------------------------------------

Level TariffDeskWindow::Init() {
    if (setup_.error != nullptr) {
        setup_.error->SetProcedureName("Main");
    }
    WindowManager::Init();
    win::Window& w = window();
    w.setCaption(kWindowTitle);
    // The window keeps the rows it is built from: the plugin's copy is not needed after.
    w.add(mainLayout(std::move(plugin_.layout)));
    w.setSource(control::kQueryParamsList,
                win::queueSource(params_, {win::field(&QueryParamRow::code),
                                           win::field(&QueryParamRow::description)}));
    w.setSource(control::kExtrasList,
                win::queueSource(extras_,
                                 {win::field(&ExtraRow::fee), win::field(&ExtraRow::description)}));
    w.setSource(control::kSimpleSamplesList,
                win::queueSource(simpleSamples_.bands(),
                                 {win::field(&VolumeBand::from), win::field(&VolumeBand::upTo)}));
    setCloseControl(control::kClose);
    // The window is set up in full before it opens, so that it maps once, at its kept place,
    // under its title and with the values it starts with: the toolkit builds its controls once
    // with them rather than showing the start and changing every one of them after. A start
    // that a routine stopped opens hidden, as before; the window's opening shows it.
    if (setUp()) {
        w.hideWindow();
    }
    Open();
    return Level::Benign;
}

bool TariffDeskWindow::setUp() {
    win::Window& w = window();
    // The window opens on the sheet whose option state the first rating uses: its pages are
    // the ones made before it is first shown.
    w.setChoice(control::kSheetGeneral, control::general_tab::kCommercial);
    w.setChoice(control::kSheetCommercial, options::commercial_tab::kPriorityMail);
    startValues();
    if (run(plugin_.startValues)) {
        return true;
    }
    startSimpleSamples();
    buildTabList();
    if (run(plugin_.highlightSelections)) {
        return true;
    }
    createRateTypeMarks();
    CheckRateCase();
    // A rate data file that failed the check supports no rate case (its user was told why
    // when the engine started).
    w.setCaption(
        rateCaseCheck_.ISTESTRATESUCCESS != 0
            ? rt::clip(kWindowTitle) + " Supports Rate Case of " +
                  rt::clip(rt::left(rt::format(TARIFF_LATESTSUPPORTEDRATECASEDATE(), "D3")))
            : rt::clip(kWindowTitle) + " No Usable Rate Data");
    if (run(plugin_.finishInit)) {
        return true;
    }
    if (setup_.settings != nullptr) {
        setup_.settings->Fetch("Main", w);
    }
    return false;
}

void TariffDeskWindow::startValues() {
    win::Window& w = window();
    // The weight unit, the dimensions and the date option belong to the option routines'
    // rows; the frame gives them their start values when they are there.
    if (w.exists(control::kWeightUnit)) {
        w.setChoice(control::kWeightUnit, control::weight_unit::kNone);
        w.setText(control::kWeightPrompt, "No Weight");
    }
    if (w.exists(control::kDimensions)) {
        w.hide(control::kDimensions);
        for (const std::string_view d : {control::kLength, control::kWidth, control::kHeight}) {
            w.setValue(d, 0);
        }
        w.setValue(control::kDimResult, "N/A");
        w.setText(control::kDimResult, "N/A");
    }
    if (w.exists(control::kDateOption)) {
        w.setChoice(control::kDateOption, control::kToday);
        w.setText(control::kShowDate, "");
    }
    w.setValue(control::kWeightEntry, 0);
    w.setValue(control::kZone, 4);
    for (const std::string_view r :
         {control::kPerPiecePostage, control::kPerPoundPostage, control::kPostage}) {
        w.setText(r, "N/A");
    }
    for (const std::string_view p :
         {control::kQueryStringPrompt, control::kErrorLine, control::kErrorDetail}) {
        w.setText(p, "");
    }
    w.hide(control::kErrorTop);
    w.hide(control::kErrorBottom);
}

void TariffDeskWindow::startSimpleSamples() {
    win::Window& w = window();
    simpleSamples_.BuildVolumeBands(state_.mailingDate);
    w.refresh(control::kSimpleSamplesList);
    w.setSelectedRow(control::kSimpleSamplesList, 1);
    if (const VolumeBand* first = simpleSamples_.bands().get(1)) {
        state_.simpSampVolume = first->from;
    }
    for (const std::string_view o : {control::kSamplesPreparation, control::kSamplesPieceType,
                                     control::kSamplesContainer, control::kSamplesEntry}) {
        w.setChoice(o, 1);
    }
}

void TariffDeskWindow::buildTabList() {
    tabs_ = window().tabs();
    std::stable_sort(tabs_.begin(), tabs_.end(), [](const win::TabInfo& a, const win::TabInfo& b) {
        return a.sheetParent != b.sheetParent ? a.sheetParent < b.sheetParent : a.sheet < b.sheet;
    });
}

void TariffDeskWindow::createRateTypeMarks() {
    win::Window& w = window();
    const auto made = [&w](win::ControlKind kind, win::Ref parent, win::Colour fill,
                           win::Cell cell = {}) {
        const win::ControlId id = w.create(kind, parent, cell);
        w.setFill(id, fill);
        w.unhide(id);
        return id;
    };
    marks_.retailPanel = made(win::ControlKind::Panel, control::kTabRetail, kPanelColour);
    marks_.commercialPanel = made(win::ControlKind::Panel, control::kTabCommercial, kPanelColour);
    // Each radio's box and label stand where the radio stands, the label over the box: the
    // chosen rate type reads as a marked caption in the radio's place.
    if (!w.exists(control::kRateType)) {
        return;
    }
    const std::vector<win::ControlId> radios = w.members(control::kRateType);
    if (radios.size() < 2) {
        return;
    }
    const win::Cell first = w.control(radios[0]).cell;
    const win::Cell second = w.control(radios[1]).cell;
    marks_.firstBox = made(win::ControlKind::Box, control::kRateType, kCurrentChoiceColour, first);
    marks_.secondBox =
        made(win::ControlKind::Box, control::kRateType, kCurrentChoiceColour, second);
    marks_.firstLabel = made(win::ControlKind::Prompt, control::kRateType, win::kNoColour, first);
    marks_.secondLabel = made(win::ControlKind::Prompt, control::kRateType, win::kNoColour, second);
}

void TariffDeskWindow::CheckRateCase() {
    const common::cWinAPI api;
    RATECASECHECK& c = rateCaseCheck_;
    c = RATECASECHECK{};
    const bool ok = RateQuery::CheckRateCase(c);
    const auto line = [&api](std::string_view label, std::string_view value) {
        api.OutputDebug(std::string(label) + std::string(value));
    };
    const auto facts = [&] {
        line("RE Rate Case: ", c.RERATECASESTRING.view());
        line("RE Rate Case Eff Date: ", c.RCEFFECTIVEDATESTRING.view());
        line("RE DLL Version: ", c.REDLLVERSION.view());
        line("RE DLL Compile Date: ", c.RECOMPILEDATE.view());
    };
    if (ok) {
        facts();
        return;
    }
    api.OutputDebug("***");
    api.OutputDebug("***  Rate Engine Fatal Error  ***");
    facts();
    line("RE Rate Case File Match: ", std::to_string(c.ISTESTRATESUCCESS));
    line("RE Error Diagnostic: ", c.ERRORDIAGSTRING.view());
    api.OutputDebug("***");
}

Level TariffDeskWindow::Kill() {
    const Level l = WindowManager::Kill();
    if (wasOpened() && setup_.settings != nullptr) {
        setup_.settings->Update("Main", window());
    }
    if (setup_.error != nullptr) {
        setup_.error->SetProcedureName();
    }
    return l;
}

// ---- Events ---------------------------------------------------------------------------

bool TariffDeskWindow::dispatchBound(On on, When when) {
    const std::string label = window().label(field());
    if (label.empty()) {
        return false;
    }
    const bool changed = on == On::Accepted || on == On::NewSelection;
    for (const Binding& b : bindings_) {
        const bool matches = b.on == on || (b.on == On::Changed && changed);
        if (matches && b.when == when && b.control == label && run(b.routine)) {
            return true;
        }
    }
    return false;
}

Level TariffDeskWindow::TakeAccepted() {
    if (dispatchBound(On::Accepted, When::Before)) {
        return Level::Benign;
    }
    const Level l = WindowManager::TakeAccepted();
    if (dispatchBound(On::Accepted, When::After)) {
        return Level::Benign;
    }
    return l;
}

Level TariffDeskWindow::TakeNewSelection() {
    if (dispatchBound(On::NewSelection, When::Before)) {
        return Level::Benign;
    }
    const Level l = WindowManager::TakeNewSelection();
    if (run(plugin_.highlightSelections)) {
        return Level::Benign;
    }
    if (field() == window().id(control::kSimpleSamplesList)) {
        const int row = window().selectedRow(control::kSimpleSamplesList);
        if (const VolumeBand* band = simpleSamples_.bands().get(static_cast<size_t>(row))) {
            state_.simpSampVolume = band->from;
        }
    }
    if (dispatchBound(On::NewSelection, When::After)) {
        return Level::Benign;
    }
    return l;
}

Level TariffDeskWindow::TakeFieldEvent() {
    if (dispatchBound(On::FieldEvent, When::Before)) {
        return Level::Benign;
    }
    const Level l = WindowManager::TakeFieldEvent();
    if (dispatchBound(On::FieldEvent, When::After)) {
        return Level::Benign;
    }
    return l;
}

Level TariffDeskWindow::TakeEvent() {
    // The routines put the focus on the weight entry after a change; a user who types from
    // entry to entry, or chooses with a click or the arrow keys, stays where he went.
    const bool typed = (eventCode() == ev::Accepted || eventCode() == ev::NewSelection) &&
                       keepsFocus(window().kind(field()));
    const win::ControlId focus = window().focus();
    const Level l = WindowManager::TakeEvent();
    if (typed && focus != win::kNoControl && window().focus() != focus) {
        window().select(focus);
    }
    if (l == Level::Fatal || !opened()) {
        return l;
    }
    if (eventCode() == ev::Refused) {
        requestRate();  // no price stands beside a number that was not rated
    }
    if (run(plugin_.highlightRateType)) {
        return Level::Benign;
    }
    showRateTypeByTab();
    return l;
}

void TariffDeskWindow::showRateTypeByTab() {
    win::Window& w = window();
    if (!w.exists(control::kRateType)) {
        return;
    }
    const bool shown = among(kRateTypeTabs, w.choice(control::kSheetCommercial));
    if (shown) {
        w.unhide(control::kRateType);
        return;
    }
    w.hide(control::kRateType);
    for (win::ControlId id :
         {marks_.firstBox, marks_.secondBox, marks_.firstLabel, marks_.secondLabel}) {
        if (id != win::kNoControl) {
            w.hide(id);
        }
    }
}

Level TariffDeskWindow::TakeWindowEvent() {
    win::Window& w = window();
    if (eventCode() == ev::OpenWindow) {
        w.unhide(control::kPeriodicals);
        // The tabs' colours follow the tabs now in front.
        if (run(plugin_.opened) || run(plugin_.highlightSelections)) {
            return Level::Benign;
        }
        requestRate();
    }
    const Level l = WindowManager::TakeWindowEvent();
    if (eventCode() == ev::OpenWindow) {
        w.showWindow();
    } else if (eventCode() == kComputeRateEvent) {
        ComputeRate();
    }
    return l;
}

// ---- Weight entry -----------------------------------------------------------------------

bool TariffDeskWindow::TakeWeightEntry() {
    const double weight = window().value(control::kWeightEntry).real();
    switch (window().choice(control::kWeightUnit)) {
        case control::weight_unit::kPounds:
            state_.weightLbs = weight;
            break;
        case control::weight_unit::kOunces:
            state_.weightOz = weight;
            break;
        default:
            break;
    }
    requestRate();
    return false;
}

bool TariffDeskWindow::QuickWeight(double ounces) {
    state_.weightOz = ounces;
    window().setValue(control::kWeightEntry, ounces);
    window().select(control::kWeightEntry);
    requestRate();
    return false;
}

// ---- The rating -------------------------------------------------------------------------

void TariffDeskWindow::ComputeRate() {
    win::Window& w = window();
    RateQuery& q = query_;
    q.Reset();
    q.SetEffectiveDate(state_.mailingDate);
    q.SetZone(static_cast<int16_t>(w.value(control::kZone).toLong()));
    if (state_.simpleSamplesTab != 0) {
        enableRateTableButtons(false);  // no rate table prices Simple Samples
        showFeeToAdd(0);
        return;
    }
    if (const win::ControlId refused = w.refusedField(); refused != win::kNoControl) {
        showRefusal(refused);
        return;
    }
    switch (w.choice(control::kWeightUnit)) {
        case control::weight_unit::kPounds:
            q.SetWeightPounds(state_.weightLbs);
            break;
        case control::weight_unit::kOunces:
            q.SetWeightOunces(state_.weightOz);
            break;
        default:
            q.SetNoWeight();
            break;
    }
    q.SetPriceType(state_.priceType.view());
    q.SetMailClass(state_.mailClass.view());
    q.SetMailPiece(state_.mailPiece.view());
    q.SetMailPreparation(state_.mailPrep.view());
    q.SetMailSort(state_.mailSort.view());
    q.SetMailEntry(state_.mailEntry.view());
    // Sizes the clerk cannot see price nothing.
    if (w.exists(control::kLength) && w.shown(control::kLength)) {
        q.SetDimensions(w.value(control::kLength).real(), w.value(control::kWidth).real(),
                        w.value(control::kHeight).real());
    }
    q.SetIndicatorA(state_.indicatorsA);
    if (w.value(control::kImpbCheck).toLong() != 0) {
        q.SetIndicatorA(tariff::indicator_a::kImpbNonCompliant);
    }
    q.SetIndicatorB(state_.indicatorsB);
    if (plugin_.setExtraServiceInputs) {
        plugin_.setExtraServiceInputs(*this);
    }
    const bool ok = q.Compute(0);
    enableRateTableButtons(ok);

    w.setText(control::kRateCaseLine,
              common::rateCaseLine({.mailingDate = state_.mailingDate,
                                    .effectiveDate = q.GetRateCaseEffectiveDate(),
                                    .rateCase = q.GetRateCaseUsed(),
                                    .newestForToday = state_.newestForToday != 0}));
    ShowQueryParameters();
    extras_.free();
    // The engine keeps its descriptions as captions ("Keys && IDs"); the line is plain text.
    const std::string item = singleSpaced(win::plainCaption(q.GetDescription()));
    w.setText(control::kItemLine, "Mailed item = " + (item.empty() ? "N/A" : item));
    // The engine's trace text is for tracing only, nothing a clerk can act on, beside a
    // failed rating neither; after a success the line says how the price was reached where
    // it differs from the rate table.
    w.setText(control::kErrorLine, rt::sentences(q.GetErrorDiagnostic(), q.GetAdvice()));
    w.setText(control::kErrorDetail, "");
    if (const std::string trace = q.GetDebugMsg(); !trace.empty()) {
        rt::debugOut("TariffDesk: " + trace);
    }
    showDimensionResult();
    if (ok) {
        showSuccess();
    } else {
        showFailure();
    }
    ShowEffectiveWeight();
    ShowMinimumWeight();
    ShowMaximumWeight();
    redrawLists();
}

void TariffDeskWindow::showDimensionResult() {
    const int mode = state_.dimMode;
    double value = 0;
    std::string picture;
    if (among(kVolumeModes, mode)) {
        value = query_.GetEffectiveVolume();
        picture = "N5";
    } else if (mode == kCubicMode) {
        value = query_.GetCubicRange();
        picture = "N04.2";
    } else {
        return;
    }
    if (!window().exists(control::kDimResult)) {
        return;
    }
    const std::string text = value == 0 ? "N/A" : rt::format(value, picture);
    window().setValue(control::kDimResult, text);
    window().setText(control::kDimResult, text);
}

void TariffDeskWindow::setResultTexts(const std::string& all) {
    for (const std::string_view r : control::kResultTexts) {
        window().setText(r, all);
    }
}

// The banners are shown; the focus stays in the field the user was in.
void TariffDeskWindow::showFailure() {
    win::Window& w = window();
    setResultTexts("N/A");
    showFeeToAdd(0);
    w.unhide(control::kErrorTop);
    w.unhide(control::kErrorBottom);
}

// An entry holds a text that does not read: the piece is not rated until it is corrected.
void TariffDeskWindow::showRefusal(win::ControlId refused) {
    win::Window& w = window();
    enableRateTableButtons(false);
    extras_.free();
    w.setText(control::kItemLine, "Mailed item = N/A");
    w.setText(control::kQueryStringPrompt, "Query Parameters: N/A");
    w.setText(control::kErrorLine, w.refusal(refused));
    w.setText(control::kErrorDetail, "");
    showFailure();
    // The query was reset for this rating: no weight stands in the weight lines.
    ShowEffectiveWeight();
    ShowMinimumWeight();
    ShowMaximumWeight();
    redrawLists();
}

void TariffDeskWindow::showSuccess() {
    win::Window& w = window();
    const RateQuery& q = query_;
    PriceTexts prices{.perPieceRate = q.FormatPerPieceRate(),
                      .perPiecePostage = q.FormatPerPiecePostage(),
                      .postage = q.FormatPostage(),
                      .note = {}};
    if (plugin_.addPeakSurcharge) {
        plugin_.addPeakSurcharge(*this, prices);
    }
    w.setText(control::kPerPieceRate, prices.perPieceRate);
    w.setText(control::kPerPoundRate, q.FormatPerPoundRate());
    w.setText(control::kPerPiecePostage, prices.perPiecePostage);
    w.setText(control::kPerPoundPostage, q.FormatPerPoundPostage());
    w.setText(control::kExtrasPostage, q.FormatSurcharge());
    w.setText(control::kPostage, prices.postage);
    ShowExtras();
    w.setText(control::kErrorDetail, rt::sentences(q.GetWeightNote(), prices.note));
    // A piece that rated without a price says why, with the banners of a failure.
    const bool priced = q.GetAdvice().empty();
    w.setHidden(control::kErrorTop, priced);
    w.setHidden(control::kErrorBottom, priced);
}

void TariffDeskWindow::enableRateTableButtons(bool ok) {
    window().setDisabled(control::kDisplayRateTable, !ok);
    window().setDisabled(control::kPrintRateTable, !ok);
}

void TariffDeskWindow::redrawLists() {
    window().refresh(control::kQueryParamsList);
    window().refresh(control::kExtrasList);
}

// ---- Result lists and weight lines --------------------------------------------------------

bool TariffDeskWindow::ShowQueryParameters() {
    window().setText(control::kQueryStringPrompt, "Query Parameters: " + query_.GetQueryString());
    params_.free();
    for (const rt::FixedText<5>* code : {&state_.priceType, &state_.mailClass, &state_.mailPiece,
                                         &state_.mailPrep, &state_.mailSort, &state_.mailEntry}) {
        const int32_t n = rt::toLong(code->view());
        params_.add({static_cast<int16_t>(n), RateQuery::ParameterText(n, state_.mailingDate)});
    }
    window().refresh(control::kQueryParamsList);
    return false;
}

bool TariffDeskWindow::ShowExtras() {
    double fee = 0;
    double toAdd = 0;
    for (int code = query_.FirstExtra(fee); code != 0; code = query_.NextExtra(fee)) {
        const std::string amount = fee == 0 ? "n/c" : rt::clip(rt::left(rt::format(fee, "N-10.3")));
        extras_.add({amount, query_.ExtraServiceText(code)});
        if (listedOnly(code)) {
            toAdd += fee;
        }
    }
    showFeeToAdd(toAdd);
    return false;
}

// The postage stays as the engine gives it; a fee it lists without adding is said beside it.
void TariffDeskWindow::showFeeToAdd(double fee) {
    win::Window& w = window();
    if (!w.exists(control::kFeeToAdd)) {
        return;
    }
    w.setText(control::kFeeToAdd, fee == 0
                                      ? ""
                                      : "Add " + rt::clip(rt::left(rt::format(fee, "N-10.3"))) +
                                            " nonstandard fee (in Extras) to the Postage");
    w.setHidden(control::kFeeToAdd, fee == 0);
}

bool TariffDeskWindow::ShowEffectiveWeight() {
    const std::string unit = query_.WeightUnitText(true);
    window().setText(
        control::kEffectiveWeightLine,
        weightLine("Effective Weight ", query_.GetEffectiveWeight(), unit, unit == "None"));
    return false;
}

bool TariffDeskWindow::ShowMinimumWeight() {
    window().setText(control::kMinimumWeightLine,
                     weightLine("Minimum Weight ", query_.GetMinimumWeight(),
                                query_.WeightUnitText(false), false));
    return false;
}

bool TariffDeskWindow::ShowMaximumWeight() {
    window().setText(control::kMaximumWeightLine,
                     weightLine("Maximum Weight ", query_.GetMaximumWeight(),
                                query_.WeightUnitText(false), false));
    return false;
}

// ---- Rate-table buttons and the periodicals calculator ------------------------------------

bool TariffDeskWindow::rateTable(bool print) {
    if (state_.simpleSamplesTab != 0) {
        rt::message("Simple Samples are not supported for display or printing", "Unsupported Rate",
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
        return false;
    }
    enableRateTableButtons(false);
    if (query_.MakeRateTable()) {
        if (print) {
            query_.PrintRateTable();
        } else {
            query_.ShowRateTable();
        }
    }
    enableRateTableButtons(true);
    return false;
}

bool TariffDeskWindow::StartGazetteDesk() {
    // A calculator that runs already takes the date where it stands, and comes forward.
    const std::string date = common::mailingDateArgument(state_.mailingDate);
    if (!date.empty() && setup_.handToRunning &&
        setup_.handToRunning(kGazetteDesk, date.substr(1))) {
        return false;
    }
    const common::cWinAPI api;
    std::string folder = setup_.programFolder;
    if (folder.empty()) {
        folder = common::cGenLib().AppExecDir(1);
    } else if (folder.back() != '/') {
        folder += '/';
    }
    const std::string program = folder + kGazetteDesk;
    if (api.FileExists(program, 0) == 0) {
        rt::debugOut("TariffDesk: the periodicals calculator is not installed (" + program + ")");
        return false;
    }
    // The mailing date itself, whatever chose it: the calculators' date choices of the same
    // number stand for different dates.
    const std::string arguments = " " + common::CalledByTail(setup_.callerCode, 1, "").str() + date;
    api.RunProgramWait(program, arguments, 0, 0);
    return false;
}

SimpleSamplesChoices TariffDeskWindow::simpleSamplesChoices() {
    const win::Window& w = window();
    return {.rateType = w.exists(control::kRateType) ? w.choice(control::kRateType) : 0,
            .hiLevelPrep = w.choice(control::kSamplesPreparation),
            .pieceType = w.choice(control::kSamplesPieceType),
            .preparation = w.choice(control::kSamplesContainer),
            .entry = w.choice(control::kSamplesEntry)};
}

}  // namespace qm::tariffdesk
