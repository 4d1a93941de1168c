// Tariff:ShowRateTable: the rate table window. The title above a list of the caller's rows in
// the layout of the table kind, a print button and a close button; its place is kept in
// TariffCore.ini under the procedure's name.

#include "platform/window/error_class.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/display/list_layouts.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"

namespace qm::tariff::display {

namespace {

using win::ControlDef;
using win::ControlKind;

// Serves both as the procedure name given to the error object and as the key of the kept
// placement, so Fetch and Update have to pass the same text.
constexpr std::string_view kProcedure = "Tariff:ShowRateTable";
constexpr win::Colour kLightGrey = win::rgb(224, 224, 224);

win::Font font(int points, bool bold, win::Colour colour = win::kNoColour) {
    return {.face = "Microsoft Sans Serif",
            .points = points,
            .weight = bold ? win::kWeightBold : win::kWeightRegular,
            .colour = colour};
}

// The window's table: list, close button, print button, title; in this order, so that the
// controls carry the numbers 1 to 4; then the line of the table's rate case.
std::vector<ControlDef> windowTable() {
    return {
        {.kind = ControlKind::List,
         .label = "?LIST1",
         .at = {12, 46, 434, 177},
         .font = font(8, true),
         .background = win::colours::White},
        {.kind = ControlKind::Button,
         .label = "?OKBUTTON",
         .text = "&Close",
         .at = {381, 245, 52, 19},
         .font = font(8, true),
         .background = kLightGrey,
         .icon = "OK"},
        {.kind = ControlKind::Button,
         .label = "?BTNPRINT",
         .text = "Print this Rate Table",
         .at = {27, 245, 165, 19},
         .font = font(10, true),
         .background = kLightGrey},
        {.kind = ControlKind::Prompt,
         .label = "?PRMP:TABLENAME",
         .text = "Prompt1",
         .at = {13, 16, 434, 15},
         .font = font(12, true, win::rgb(0, 0, 192))},
        // Under the title: which rate case and mailing date the table is for.
        {.kind = ControlKind::Prompt,
         .label = "?PRMP:TABLEORIGIN",
         .at = {13, 32, 434, 11},
         .font = font(8, false)},
    };
}

// The order of the readers is their numbering, counted from 1: the real columns, then col13 to
// col15 at kRealColumns + 1 to + 3, then the printed label at + 4. Inserting a reader shifts the
// ones after it.
std::vector<win::FieldReader<RTTBL_QUEUE>> rowFields(int32_t kind) {
    std::vector<win::FieldReader<RTTBL_QUEUE>> f;
    for (int c = 1; c <= RTTBL_QUEUE::kRealColumns; ++c) {
        // The column number is captured by value, since the reader is called after the loop
        // variable is gone.
        f.push_back([c](const RTTBL_QUEUE& r) { return win::Value(col(r, c)); });
    }
    f.push_back([](const RTTBL_QUEUE& r) { return win::Value(r.RTQ_QCOL_13); });
    f.push_back([](const RTTBL_QUEUE& r) { return win::Value(r.RTQ_QCOL_14); });
    f.push_back([](const RTTBL_QUEUE& r) { return win::Value(r.RTQ_QCOL_15); });
    // Stops the build if kPrintedLabelField no longer names the place of the reader pushed next.
    static_assert(kPrintedLabelField == RTTBL_QUEUE::kRealColumns + 4);
    f.push_back([kind](const RTTBL_QUEUE& r) { return win::Value(printedLabel(kind, r)); });
    return f;
}

// The library's error and settings objects: the host's when it gave them, else its own.
win::ErrorClass& errorObject() {
    if (void* host = Engine::instance().currentErrorObject()) {
        return *static_cast<win::ErrorClass*>(host);
    }
    // Created on first use and kept until the program ends, so the reference handed out stays
    // valid.
    static win::ErrorClass own;
    return own;
}
// Returns a copy, so the window works on a settings object of its own even when the host supplied
// one.
win::WindowSettings settingsObject() {
    if (void* host = Engine::instance().currentSettingsObject()) {
        return *static_cast<win::WindowSettings*>(host);
    }
    return win::WindowSettings(Engine::instance().settingsFilePath());
}

class RateTableWindow final : public win::WindowManager {
  public:
    // The title is copied but the rows are only referred to, so the caller's queue must outlive
    // the window.
    RateTableWindow(const RateTableQueue& rows, int32_t kind, std::string_view title)
        : rows_(rows), kind_(kind), title_(title), settings_(settingsObject()) {}

    win::Level Init() override {
        errorObject().SetProcedureName(kProcedure);
        win::Window& w = window();
        w.setCaption("Rate Table");
        w.setWindowFont(font(8, false));
        w.setWindowBackground(win::rgb(255, 248, 248));
        w.setWindowIcon("Calculator");
        w.setWindowSize(459, 280);
        w.add(windowTable());
        w.setSource("?LIST1", win::queueSource(rows_, rowFields(kind_)));
        w.setFirstField("?LIST1");
        setCloseControl("?OKBUTTON");
        Open();
        // The window is created at one fixed size and takes the widths of its kind once it is
        // open. The list, the title and the origin line share one width, and the close button
        // moves to match.
        const WindowWidths widths = windowWidths(kind_);
        w.setWindowSize(widths.window, 280);
        w.setWidth("?LIST1", widths.list);
        w.setWidth("?PRMP:TABLENAME", widths.list);
        w.setWidth("?PRMP:TABLEORIGIN", widths.list);
        w.setX("?OKBUTTON", widths.closeX);
        // Runs after the widths of the kind are set, so that they do not overwrite a restored
        // placement.
        settings_.Fetch(kProcedure, w);
        // A kind without a layout leaves the list's format as it was.
        if (std::optional<win::ListFormat> f = listLayout(kind_)) {
            w.setFormat("?LIST1", std::move(*f));
        }
        return win::Level::Benign;
    }

    win::Level TakeWindowEvent() override {
        // The title prompt still reads "Prompt1" until this event; both prompts are filled before
        // the base class handles it.
        if (eventCode() == win::events::OpenWindow) {
            window().setText("?PRMP:TABLENAME", rt::clip(title_));
            window().setText("?PRMP:TABLEORIGIN", tableOrigin(rows_));
            window().setSelectedRow("?LIST1", 1);
        }
        return WindowManager::TakeWindowEvent();
    }

    // Prints from the caller's rows, not from the list control. The close button has no case here
    // because Init named it as the close control.
    win::Level TakeAccepted() override {
        if (field() == window().id("?BTNPRINT")) {
            PrintRateTable(rows_, kind_, title_);
        }
        return WindowManager::TakeAccepted();
    }

    win::Level Kill() override {
        const win::Level l = WindowManager::Kill();
        // A level other than Benign ends the method early, with neither the placement nor the
        // procedure name touched.
        if (l != win::Level::Benign) {
            return l;
        }
        // A window that was never opened has no placement of its own to keep.
        if (wasOpened()) {
            settings_.Update(kProcedure, window());
        }
        errorObject().SetProcedureName();
        return win::Level::Benign;
    }

  private:
    const RateTableQueue& rows_;
    int32_t kind_;
    std::string title_;
    win::WindowSettings settings_;
};

}  // namespace

// The window lives only for this call, so its reference to the rows never outlasts them.
void ShowRateTable(const RateTableQueue& rows, int32_t kind, std::string_view title) {
    RateTableWindow w(rows, kind, title);
    w.Run();
}

}  // namespace qm::tariff::display
