/*
 * Shows the countries of a CountriesStore in a list and lets the user add, change and delete them
 * in the rows themselves. The rows are a working copy: startEdit opens one for typing, the list's
 * EditCompleted event leads through TakeFieldEvent to finishEdit, and that writes the store first
 * and then rebuilds the rows with reload. Row numbers count from 1, and 0 stands for no row. A
 * successful write sets dirty_, and Kill reports all writes together through the callback.
 */
#include "webtools/overseas/windows/country_window.hpp"

#include <algorithm>
#include <cctype>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/list_source.hpp"
#include "webtools/overseas/windows/countries_problem.hpp"

namespace qm::webtools::overseas {

namespace {

using win::ControlKind;

// The window's position is fetched and stored under this name, so another name would lose the
// position already stored.
constexpr const char* kProcedure = "CountryBrowse";
constexpr const char* kList = "?LIST";
constexpr const char* kSearch = "?LOCATOR";
constexpr const char* kAdd = "?INSERT";
constexpr const char* kChange = "?CHANGE";
constexpr const char* kDelete = "?DELETE";
constexpr const char* kSelect = "?SELECT";
constexpr const char* kClose = "?CLOSE";
constexpr const char* kCaption = "Countries";

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char with its high bit set may be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

CountryWindow::CountryWindow(CountryFiles countries, const win::WindowSettings& places,
                             std::function<void()> changed)
    : store_(std::move(countries)), places_(places), changed_(std::move(changed)) {}

win::Level CountryWindow::Init() {
    win::Window& w = window();
    w.setCaption(kCaption);
    w.setModeless(true);
    w.add({
        {.kind = ControlKind::Prompt, .text = "Search:", .cell = {0, 0}},
        {.kind = ControlKind::Entry, .label = kSearch, .cell = {0, 1, 1, 4}, .immediate = true},
        {.kind = ControlKind::List,
         .label = kList,
         .cell = {1, 0, 1, 5},
         .format = {.columns = {{.field = 1, .heading = "Country", .width = 160},
                                {.field = 2, .heading = "Code", .width = 30}}}},
        {.kind = ControlKind::Button, .label = kAdd, .text = "&Add", .cell = {2, 0}},
        {.kind = ControlKind::Button, .label = kChange, .text = "&Change", .cell = {2, 1}},
        {.kind = ControlKind::Button, .label = kDelete, .text = "&Delete", .cell = {2, 2}},
        {.kind = ControlKind::Button, .label = kSelect, .text = "&Select", .cell = {2, 3}},
        {.kind = ControlKind::Button, .label = kClose, .text = "Cl&ose", .cell = {2, 4}},
    });
    // The columns' field numbers follow the order given here: 1 is the name, 2 the code.
    w.setSource(kList,
                win::queueSource(rows_, {win::field(&Country::name), win::field(&Country::code)}));
    w.setWindowSize(260, 220);
    setCloseControl(kClose);
    reload();
    Open();
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

void CountryWindow::reload() {
    rows_.free();
    for (Country& c : store_.list()) {
        rows_.add(std::move(c));
    }
    // Comes after list(), because the fault it tells of is the one that reading left in the store.
    tellCountriesProblem(store_);
    window().refresh(kList);
}

const Country* CountryWindow::selected() const {
    // A selection below 0 is raised to 0 before the cast, since -1 as size_t would be a huge row
    // number. Callers take null as no selection. The pointer leads into rows_, so it must be used
    // before the rows are rebuilt.
    return rows_.get(static_cast<size_t>(std::max(window().selectedRow(kList), 0)));
}

// Selects the first row whose name, in lower case, is not below the text; this relies on the rows
// being in name order. With France, Germany and Ghana, "ge" passes "france" and stops at
// "germany". An empty text selects the first row, and a text beyond the last name leaves the
// selection alone.
void CountryWindow::locate(const std::string& text) {
    const std::string wanted = lower(text);
    for (size_t i = 1; i <= rows_.count(); ++i) {
        if (lower(rows_.get(i)->name) >= wanted) {
            window().setSelectedRow(kList, static_cast<int>(i));
            return;
        }
    }
}

win::Level CountryWindow::TakeNewSelection() {
    if (field() == window().id(kSearch)) {
        locate(window().value(kSearch).text());
    }
    return WindowManager::TakeNewSelection();
}

// Add opens a new empty row at the end of the list, Change the selected row: the user types
// the name and the code into the row itself.
void CountryWindow::startEdit(bool adding) {
    win::Window& w = window();
    // A second start during an edit would overwrite editedName_ and adding_, which finishEdit
    // still needs for the first.
    if (w.editingRow(kList) != 0) {
        return;
    }
    const Country* at = selected();
    if (!adding && at == nullptr) {
        return;
    }
    // The store finds the country to change by the name it had before the edit, so that name is
    // kept apart from the row.
    editedName_ = adding ? std::string() : at->name;
    adding_ = adding;
    if (adding) {
        rows_.add(Country{});
        w.refresh(kList);
    }
    // The new row is the last one, so its number is the new count: after five countries it is row
    // 6.
    w.editRow(kList, adding ? static_cast<int>(rows_.count()) : w.selectedRow(kList));
}

void CountryWindow::finishEdit() {
    win::Window& w = window();
    const std::vector<std::string>& texts = w.editedTexts(kList);
    const Country c{rt::clip(texts.at(0)), rt::clip(texts.at(1))};
    const int row = w.selectedRow(kList);
    // A row that is not stored stays open with what the user typed, and the box says why.
    const auto keepOpen = [&](const std::string& why) {
        if (Country* r = rows_.get(static_cast<size_t>(row))) {
            *r = c;
        }
        w.refresh(kList);
        rt::message(why, kCaption, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
        // adding_ and editedName_ keep their values, so the next completion of this row is still
        // handled as the same add or change.
        w.editRow(kList, row);
    };
    if (c.name.empty()) {
        return keepOpen("A country needs a name.");
    }
    // Passing the old name along lets a change rename a country: "Burma" typed over with "Myanmar"
    // becomes change("Burma", c) with the new name in c.
    if (!(adding_ ? store_.add(c) : store_.change(editedName_, c))) {
        return keepOpen(store_.errorText());
    }
    dirty_ = true;
    reload();
    // The rows are new after reload, and a new or changed name may stand elsewhere in the order,
    // so it is looked up again.
    locate(c.name);
}

void CountryWindow::erase() {
    const Country* at = selected();
    if (at == nullptr || window().editingRow(kList) != 0) {
        return;
    }
    if (rt::message("Delete " + at->name + " from your list of countries?", kCaption,
                    rt::Button::Yes | rt::Button::No, rt::Icon::Question,
                    rt::Button::Yes) != rt::Button::Yes) {
        return;
    }
    // The name is read from the row, so the store is called before reload empties the rows. If it
    // refuses, the rows stay as they were.
    if (!store_.erase(at->name)) {
        rt::message(store_.errorText(), kCaption, static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Exclamation);
        return;
    }
    dirty_ = true;
    reload();
}

win::Level CountryWindow::TakeAccepted() {
    const win::ControlId f = field();
    if (f == window().id(kAdd) || f == window().id(kChange)) {
        startEdit(f == window().id(kAdd));
    } else if (f == window().id(kDelete)) {
        erase();
    } else if (f == window().id(kSelect)) {
        // Ends the window at once; edits are already in the store by then, and Kill still reports
        // them.
        return win::Level::Fatal;
    }
    return WindowManager::TakeAccepted();
}

win::Level CountryWindow::TakeFieldEvent() {
    if (field() == window().id(kList)) {
        if (eventCode() == win::events::EditCompleted) {
            finishEdit();
        } else if (eventCode() == win::events::EditCancelled) {
            reload();  // an added row goes, a changed one shows the file's values again
        }
    }
    return WindowManager::TakeFieldEvent();
}

win::Level CountryWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    // An empty std::function would throw when called, so it is tested too.
    if (dirty_ && changed_) {
        changed_();
    }
    return l;
}

}  // namespace qm::webtools::overseas
