/*
 * Lays out the About box, fills in its texts and opens the documents behind its buttons. Init()
 * does the preparation in a fixed order: controls, texts, opening, then hiding what has nothing to
 * act on. It records in three flags which documents exist, and TakeAccepted() consults these flags
 * when a button is pressed. The paths themselves are not kept but asked for again at the press.
 * The control labels tie the parts together, so a label changed in the table must be changed in
 * both methods too.
 */
#include "tether/src/about_box.hpp"

#include "common/address_opener.hpp"
#include "common/program_about.hpp"
#include "platform/os/files.hpp"
#include "platform/runtime/dates.hpp"
#include "tether/src/maker.hpp"

namespace qm::tether {
namespace {

// A cell gives row and column, then optionally the rows and columns it spans: the icon's {0, 0, 4,
// 1} stands beside the four text lines in rows 0 to 3, and the sheet's {4, 0, 1, 2} takes both
// columns. Controls with a parent count their cells afresh inside that tab. Strings without text
// here get theirs in Init().
std::vector<win::ControlDef> aboutControls() {
    using K = win::ControlKind;
    return {
        {.kind = K::Image, .label = "?IMAGE1", .cell = {0, 0, 4, 1}, .icon = win::kProgramIcon},
        {.kind = K::String, .label = "?LOC:PROGNAME:2", .cell = {0, 1}},
        // Under the program's name the one number that names the whole build, the release the
        // package is named by; the program's own version below it.
        {.kind = K::String, .label = "?LOC:SUITEBUILD", .cell = {1, 1}},
        {.kind = K::String, .label = "?LOC:PROGVERSION", .cell = {2, 1}},
        {.kind = K::String, .label = "?LOC:COPYRIGHT", .cell = {3, 1}},
        {.kind = K::Sheet, .label = "?SHEET1", .cell = {4, 0, 1, 2}},
        {.kind = K::Tab,
         .label = "?TAB2",
         .text = " Additional Information About...",
         .parent = "?SHEET1"},
        {.kind = K::Button,
         .label = "?BTNMOREABOUT",
         .text = "MORE About...",
         .parent = "?TAB2",
         .cell = {0, 0}},
        {.kind = K::Button,
         .label = "?BTNPROGRAMREADME",
         .text = "What's New -- Functionality",
         .parent = "?TAB2",
         .cell = {1, 0}},
        {.kind = K::Button,
         .label = "?BTNDATAREADME",
         .text = "What's New -- Data Base",
         .parent = "?TAB2",
         .cell = {2, 0}},
        {.kind = K::Tab,
         .label = "?TAB1",
         .text = " General License/Trademark/Copyright  Statement",
         .parent = "?SHEET1"},
        {.kind = K::Text, .label = "?LOC:BOILERPLATE", .parent = "?TAB1", .cell = {0, 0}},
        {.kind = K::Button,
         .label = "?BTNLICENSEAGREEMENT",
         .text = "Complete Online Version of Licensing Agreement",
         .parent = "?TAB1",
         .cell = {1, 0}},
        {.kind = K::String,
         .label = "?LOC:ADDRESS",
         .text = std::string(maker::kName) + ", " + std::string(maker::kStreet) + ", " +
                 std::string(maker::kCity),
         .cell = {5, 0, 1, 2}},
        {.kind = K::String, .label = "?LOC:PHONE", .cell = {6, 0}},
        {.kind = K::String, .label = "?LOC:FAX", .cell = {6, 1}},
        {.kind = K::String,
         .label = "?LOC:SALES",
         .text = "Sales: " + std::string(maker::kSalesEmail),
         .cell = {7, 0}},
        {.kind = K::String, .label = "?LOC:WEB", .text = std::string(maker::kWeb), .cell = {7, 1}},
        {.kind = K::Button, .label = "?CLOSE", .text = "Close", .cell = {8, 1}},
    };
}

}  // namespace

// The first year is fixed and the second is taken as given: 2022 yields "1996-2022" followed by
// the maker's name.
std::string copyrightLine(int year) {
    return "Copyright (c) 1996-" + std::to_string(year) + " " + std::string(maker::kName) +
           ". All rights reserved.";
}

std::string legalStatement(bool licenceDocument) {
    // The first paragraph is left without its full stop, because both branches below begin with
    // one.
    std::string text =
        "This program is protected by copyright law and international treaties, and is "
        "licensed, not sold, under the terms of the " +
        std::string(maker::kName) +
        " licence agreement. Questions about the licence may be put to " +
        std::string(maker::kName) + " support at " + std::string(maker::kSupportPhone);
    // The longer ending speaks of a button "below", so it may be chosen only when that button is
    // shown; Init() uses one flag for both.
    text += licenceDocument
                ? ". The complete on-line version of the licence agreement opens with the button "
                  "below; the on-line version may be newer than the one installed with this "
                  "program."
                : ".";
    text +=
        "\n\nRestricted rights: use, duplication or disclosure by the Government is subject "
        "to the restrictions of the applicable regulations. Manufacturer: " +
        std::string(maker::kName) + ", " + std::string(maker::kStreet) + ", " +
        std::string(maker::kCity) + ".";
    text += "\n\nQuillmark and the names of its products are trademarks of " +
            std::string(maker::kName) + ". Other names are trademarks of their owners.";
    return text;
}

// Both arguments are held by reference and must outlive the box.
AboutBox::AboutBox(const Identity& identity, const common::cProdLocator& products)
    : identity_(identity), products_(products) {}

// The path may come back empty, and a path does not mean that the file exists; Init() tests for
// both before it offers the button.
std::string AboutBox::programNotes() const {
    return products_.ProgramReadmePath(identity_.product(), 0);
}

std::string AboutBox::dataNotes() const {
    return products_.DataReadmePath(identity_.product(), 0);
}

void AboutBox::open(const std::string& path) {
    common::openAddress(path, window().caption());
}

win::Level AboutBox::Init() {
    // The two leading blanks are part of the caption, and whoever looks the window up by its
    // caption must include them.
    window().setCaption("  About " + identity_.name());
    window().add(aboutControls());
    setCloseControl("?CLOSE");
    // Settled before the texts are set, since the legal statement below depends on it.
    const std::string licence = identity_.licencePath();
    licence_ = !licence.empty() && os::exists(licence);
    // The texts stand before the window opens, so that it opens as wide as they need: a text
    // set later keeps to the width its place had, and the version and the build date are what
    // the box is opened for.
    window().setText("?LOC:PROGNAME:2", identity_.displayName());
    window().setText("?LOC:PROGVERSION", "Version: " + identity_.formattedVersion(false));
    window().setText("?LOC:SUITEBUILD", common::suiteBuild());
    window().setText("?LOC:COPYRIGHT", copyrightLine(rt::year(rt::today())));
    window().setText("?LOC:BOILERPLATE", legalStatement(licence_));
    window().setText("?LOC:PHONE", "Tel. " + std::string(maker::kPhone));
    window().setText("?LOC:FAX", "FAX " + std::string(maker::kFax));
    Open();
    // The same flag chose the wording of the statement, so text and button agree.
    window().setHidden("?BTNLICENSEAGREEMENT", !licence_);
    const std::string program = programNotes();
    const std::string data = dataNotes();
    // From here on the flags stay as they are: a notes file that appears while the box is open
    // gets no button until the box is opened again.
    programNotes_ = !program.empty() && os::exists(program);
    dataNotes_ = !data.empty() && os::exists(data);
    // A button that cannot act is not shown, and a tab left without buttons goes too.
    const bool more = identity_.hasMoreAbout();
    window().setHidden("?BTNMOREABOUT", !more);
    window().setHidden("?BTNPROGRAMREADME", !programNotes_);
    window().setHidden("?BTNDATAREADME", !dataNotes_);
    // One remaining button is enough to keep the tab: with data notes alone, the last condition is
    // false and the tab stays.
    window().setHidden("?TAB2", !more && !programNotes_ && !dataNotes_);
    return win::Level::Benign;
}

// The base class handles the press first, and its level is returned unchanged whatever is opened
// here. Labels not named below, such as "?CLOSE", are left to it entirely.
win::Level AboutBox::TakeAccepted() {
    const win::Level level = WindowManager::TakeAccepted();
    const std::string label = window().label(field());
    // No flag is needed for this one: Init() hides the button when the identity has no further
    // action.
    if (label == "?BTNMOREABOUT") {
        identity_.moreAbout(0);
    } else if (label == "?BTNPROGRAMREADME" && programNotes_) {
        // The flag tells that the file was there at Init(); the path is worked out anew.
        open(programNotes());
    } else if (label == "?BTNDATAREADME" && dataNotes_) {
        open(dataNotes());
    } else if (label == "?BTNLICENSEAGREEMENT" && licence_) {
        open(identity_.licencePath());
    }
    return level;
}

}  // namespace qm::tether
