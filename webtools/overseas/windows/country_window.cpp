#include "webtools/overseas/windows/country_window.hpp"

#include <algorithm>
#include <cctype>

#include "platform/runtime/hooks.hpp"
#include "platform/window/list_source.hpp"

namespace qm::webtools::overseas {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "CountryBrowse";
constexpr const char* kList = "?LIST";
constexpr const char* kSearch = "?LOCATOR";
constexpr const char* kName = "?COU:COUNTRY";
constexpr const char* kCode = "?COU:CODE";
constexpr const char* kAdd = "?INSERT";
constexpr const char* kChange = "?CHANGE";
constexpr const char* kDelete = "?DELETE";
constexpr const char* kSelect = "?SELECT";
constexpr const char* kClose = "?CLOSE";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

CountryWindow::CountryWindow(std::string countriesFile, const win::WindowSettings& places,
                             std::function<void()> changed)
    : store_(std::move(countriesFile)), places_(places), changed_(std::move(changed)) {}

win::Level CountryWindow::Init() {
    win::Window& w = window();
    w.setCaption("Countries");
    w.setModeless(true);
    w.add({
        {.kind = ControlKind::Prompt, .text = "Search:", .cell = {0, 0}},
        {.kind = ControlKind::Entry, .label = kSearch, .cell = {0, 1, 1, 4}, .immediate = true},
        {.kind = ControlKind::List,
         .label = kList,
         .cell = {1, 0, 1, 5},
         .format = {.columns = {{.field = 1, .heading = "Country", .width = 160},
                                {.field = 2, .heading = "Code", .width = 30}}}},
        {.kind = ControlKind::Prompt, .text = "Country:", .cell = {2, 0}},
        {.kind = ControlKind::Entry, .label = kName, .cell = {2, 1, 1, 3}},
        {.kind = ControlKind::Entry, .label = kCode, .cell = {2, 4}},
        {.kind = ControlKind::Button, .label = kAdd, .text = "&Add", .cell = {3, 0}},
        {.kind = ControlKind::Button, .label = kChange, .text = "&Change", .cell = {3, 1}},
        {.kind = ControlKind::Button, .label = kDelete, .text = "&Delete", .cell = {3, 2}},
        {.kind = ControlKind::Button, .label = kSelect, .text = "&Select", .cell = {3, 3}},
        {.kind = ControlKind::Button, .label = kClose, .text = "Cl&ose", .cell = {3, 4}},
    });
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
    window().refresh(kList);
}

const Country* CountryWindow::selected() const {
    return rows_.get(static_cast<size_t>(std::max(window().selectedRow(kList), 0)));
}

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
    const win::ControlId f = field();
    if (f == window().id(kSearch)) {
        locate(window().value(kSearch).text());
    }
    if (f == window().id(kSearch) || f == window().id(kList)) {
        if (const Country* c = selected()) {
            window().setValue(kName, c->name);
            window().setValue(kCode, c->code);
        }
    }
    return WindowManager::TakeNewSelection();
}

void CountryWindow::edit(bool adding) {
    const Country c{window().value(kName).text(), window().value(kCode).text()};
    if (c.name.empty()) {
        rt::message("A country needs a name.", "Countries");
        return;
    }
    const Country* at = selected();
    if (!adding && at == nullptr) {
        return;
    }
    const bool done = adding ? store_.add(c) : store_.change(at->name, c);
    if (!done) {
        rt::message(store_.errorText(), "Countries");
        return;
    }
    dirty_ = true;
    reload();
    locate(c.name);
}

void CountryWindow::erase() {
    const Country* at = selected();
    if (at == nullptr) {
        return;
    }
    if (!store_.erase(at->name)) {
        rt::message(store_.errorText(), "Countries");
        return;
    }
    dirty_ = true;
    reload();
}

win::Level CountryWindow::TakeAccepted() {
    const win::ControlId f = field();
    if (f == window().id(kAdd) || f == window().id(kChange)) {
        edit(f == window().id(kAdd));
    } else if (f == window().id(kDelete)) {
        erase();
    } else if (f == window().id(kSelect)) {
        return win::Level::Fatal;
    }
    return WindowManager::TakeAccepted();
}

win::Level CountryWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    if (dirty_ && changed_) {
        changed_();
    }
    return l;
}

}  // namespace qm::webtools::overseas
