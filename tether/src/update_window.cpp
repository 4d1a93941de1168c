/*
 * Tells the user, in one small window, that the program runs an older library than the one the
 * customer file belongs to. showUpdateWindow has updateMessage compose the text from the file's
 * newer-file state and its stamp record before the window exists. The window keeps that finished
 * string and does not look at the file again. Init lays out the fixed lines, the message, the
 * support line and the Close button, one to a row.
 */
#include "tether/src/update_window.hpp"

#include "platform/window/manager.hpp"
#include "tether/src/identity.hpp"
#include "tether/src/maker.hpp"

namespace qm::tether {
namespace {

const std::string kIndent(8, ' ');

class UpdateWindow final : public win::WindowManager {
  public:
    UpdateWindow(std::string message) : message_(std::move(message)) {}

    win::Level Init() override {
        using K = win::ControlKind;
        window().setCaption(kUpdateCaption);
        window().add({
            {.kind = K::Prompt,
             .text = "You are running an older version of this program, and",
             .cell = {0, 0}},
            {.kind = K::Prompt, .text = "need to get an update.", .cell = {1, 0}},
            {.kind = K::Prompt,
             .text = "Please install your latest product CD, or run your",
             .cell = {2, 0}},
            {.kind = K::Prompt, .text = "Web Update, to get the latest version.", .cell = {3, 0}},
            {.kind = K::Text, .label = "?LOC:OTHERPROGRAMMSG", .text = message_, .cell = {4, 0}},
            {.kind = K::String,
             .label = "?LOC:SUPPORTMESSAGE",
             .text = supportMessage(),
             .cell = {5, 0}},
            {.kind = K::Button, .label = "?CLOSE", .text = "Close", .cell = {6, 0}},
        });
        // Named before Open(), like the controls, so the window is complete when it comes up.
        setCloseControl("?CLOSE");
        Open();
        return win::Level::Benign;
    }

  private:
    std::string message_;
};

}  // namespace

// The stamp record is quoted for SavedCopy alone, where it supplies the date, the newer version
// and the updating program. NoCopy can name just the running version, given by moduleVersionText.
std::string updateMessage(const CustomerFile& file, const std::string& moduleVersionText) {
    const tps::Record& civc = file.stampRecord();
    std::string text;
    switch (file.newer()) {
        case NewerFile::None:
            break;
        case NewerFile::SavedCopy:
            text = "On " + dateLong(civc.getLong("DATESTAMP")) +
                   " the Identity DLL was updated to\n" + kIndent + "Version " +
                   civc.getString("DLLVERSIONMSG") + "\n" +
                   "while this program is still running the older DLL\n" + kIndent + "Version " +
                   moduleVersionText + ".\n\nThe update was performed by Application\n" + kIndent +
                   civc.getString("PROGRAMNAME");
            break;
        case NewerFile::NoCopy:
            text = "This program is running an older Identity DLL\n" + kIndent + "Version " +
                   moduleVersionText +
                   ".\n\nUnfortunately, it cannot continue running in this incompatible mode"
                   " and will need to be updated before it can run again.";
            break;
    }
    // The cut takes from the end, where SavedCopy puts the program name, so a long name loses its
    // tail before either version is touched. An empty text passes through unchanged.
    return text.substr(0, std::min<size_t>(text.size(), 500));
}

std::string supportMessage() {
    return "Or call Quillmark Support at " + std::string(maker::kSupportPhone);
}

void showUpdateWindow(const CustomerFile& file, const std::string& moduleVersionText) {
    UpdateWindow w(updateMessage(file, moduleVersionText));
    w.Run();
}

}  // namespace qm::tether
