/*
 * Shows the request in an editable box and writes accepted edits straight back into the caller's
 * string. Init fills the box, then TakeAccepted handles an edit or the Copy button before the base
 * class sees the event.
 */
#include "webtools/pointverify/windows/request_window.hpp"

#include "platform/runtime/hooks.hpp"

namespace qm::webtools::pointverify {

namespace {

using win::ControlKind;

constexpr const char* kText = "?DISPLAYXMLSTRING";
constexpr const char* kCopy = "?COPY";
constexpr const char* kClose = "?CLOSE";

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

}  // namespace

win::Level RequestWindow::Init() {
    win::Window& w = window();
    w.setCaption("XML Request");
    w.add({
        {.kind = ControlKind::Entry,
         .label = kText,
         .at = {.width = 300, .height = 140},
         .cell = {0, 0, 1, 2},
         .multiLine = true},
        {.kind = ControlKind::Button, .label = kCopy, .text = "C&opy To Clipboard", .cell = {1, 0}},
        {.kind = ControlKind::Button, .label = kClose, .text = "&Close", .cell = {1, 1}},
    });
    w.setValue(kText, request_);
    w.setWindowSize(320, 170);
    setCloseControl(kClose);
    Open();
    return win::Level::Benign;
}

win::Level RequestWindow::TakeAccepted() {
    if (field() == window().id(kText)) {
        // request_ refers to the caller's string, which must outlive this window. With a capacity
        // of 5, "ABCDEFG" is stored as "ABCDE".
        request_ = window().value(kText).text().substr(0, capacity_);
    } else if (field() == window().id(kCopy)) {
        // Reads the box rather than request_, so this step makes no cut at capacity_.
        rt::setClipboardText(trimRight(window().value(kText).text()));
    }
    return WindowManager::TakeAccepted();
}

}  // namespace qm::webtools::pointverify
