/*
 * Lets the user edit the stored settings for the rate service. Init builds a prompt and an entry
 * for each row of a table and fills the entries from loadSettings; OK writes them back through
 * save, while Cancel closes without writing. Open rate windows are not told of a change: each
 * loads the settings itself before its next request.
 */
#include "webtools/overseas/windows/setup_window.hpp"

#include "platform/runtime/hooks.hpp"
#include "webtools/exchange/settings.hpp"

namespace qm::webtools::overseas {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "Setup";
constexpr const char* kOk = "?OK";
constexpr const char* kCancel = "?CANCEL";

// The label is how Init and save reach an entry's value, so a field added to the table also needs
// its own line in both of them.
struct SetupField {
    const char* prompt;
    const char* label;
    const char* picture;
    bool masked;
};
// Password marks its S: its P is Port's, and Port's other letters are the OK button's and the
// fields' below it.
constexpr SetupField kFields[] = {
    {"&User:", "?W:USER", "", false},    {"Pa&ssword:", "?W:PASSWORD", "", true},
    {"&Host:", "?W:HOST", "", false},    {"&Resource:", "?W:RESOURCE", "", false},
    {"&Port:", "?W:PORT", "@n5", false}, {"&Time Out:", "?W:TIMEOUT", "@n3", false},
};

}  // namespace

win::Level SetupWindow::Init() {
    win::Window& w = window();
    w.setCaption("Calculator Communications Setup");
    w.setModeless(true);
    int row = 0;
    for (const SetupField& f : kFields) {
        w.add({.kind = ControlKind::Prompt, .text = f.prompt, .cell = {row, 0}});
        w.add({.kind = ControlKind::Entry,
               .label = f.label,
               .cell = {row, 1, 1, 2},
               .picture = f.picture,
               .masked = f.masked});
        ++row;
    }
    // After the loop, row equals the number of fields: the six entries fill rows 0 to 5 and the
    // buttons stand in row 6.
    w.add({.kind = ControlKind::Button, .label = kOk, .text = "&OK", .cell = {row, 1}});
    w.add({.kind = ControlKind::Button, .label = kCancel, .text = "&Cancel", .cell = {row, 2}});
    const WebToolsSettings s = loadSettings(kOverseasDeskSettings);
    w.setValue("?W:USER", s.user);
    w.setValue("?W:PASSWORD", s.password);
    w.setValue("?W:HOST", s.host);
    w.setValue("?W:RESOURCE", s.resource);
    w.setValue("?W:PORT", s.port);
    w.setValue("?W:TIMEOUT", s.timeOut);
    // Wide enough for its whole caption in the frame's title bar, and for a host name.
    w.setWindowSize(200, 120);
    setCloseControl(kCancel);
    Open();
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

win::Level SetupWindow::TakeAccepted() {
    if (field() == window().id(kOk)) {
        // Saving comes first, while the window and its entries are still there to be read.
        save();
        return win::Level::Fatal;  // closes the window
    }
    return WindowManager::TakeAccepted();
}

void SetupWindow::save() {
    const win::Window& w = window();
    // Starting from the stored settings lets any member that this window does not show keep its
    // value.
    WebToolsSettings s = loadSettings(kOverseasDeskSettings);
    s.user = w.value("?W:USER").text();
    s.password = w.value("?W:PASSWORD").text();
    s.host = w.value("?W:HOST").text();
    s.resource = w.value("?W:RESOURCE").text();
    s.port = w.value("?W:PORT").toLong();
    s.timeOut = w.value("?W:TIMEOUT").toLong();
    // The user is told here, and the window closes afterwards just as it does when all went well.
    if (!saveSettings(kOverseasDeskSettings, s)) {
        rt::message("The password could not be stored protected, so it was not stored.",
                    "Calculator Communications Setup");
    }
}

win::Level SetupWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // Runs after OK and Cancel alike, so the position is kept even when the settings are not.
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::webtools::overseas
