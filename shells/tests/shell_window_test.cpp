// The shell's window driven headless: what each menu item and button starts, opens or shows in
// each shell and edition (a recording starter and page viewer stand in for the system; a
// message box is recorded where the user is told something), the presses counted in
// the statistics, the start-up failures (no data folder, no identity, no customer
// information, another copy running), the identity handed to the library, the tab highlight,
// and the scale panel against a scale area that another process publishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/desktop/scale_bridge.hpp"
#include "platform/os/registry.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/user.hpp"
#include "shells/kit/shell_window.hpp"
#include "shells/links/address_opener.hpp"
#include "switchboard/switchboard.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

using calculators::testing::CalculatorRun;
using calculators::testing::ScriptedScale;
using Journal = std::vector<std::string>;

// Everything the window reached outside itself, in order, with the test folder written "~".
struct Outside {
    std::string root;
    Journal lines;
    // Swaps each occurrence of the test folder for "~", so that expected lines can be written
    // without knowing the temporary path. The check for an empty root is needed: an empty string
    // is found at position 0 every time, and the loop would never end.
    void add(std::string line) {
        for (size_t at; !root.empty() && (at = line.find(root)) != std::string::npos;) {
            line.replace(at, root.size(), "~");
        }
        lines.push_back(std::move(line));
    }
    // Hands over the lines and leaves the journal empty, so two calls in a row give the lines and
    // then nothing. Tests use this both to read what a press did and to throw away what came
    // before it.
    Journal take() { return std::exchange(lines, {}); }
};

// Writes a page request as one line: the address, then, for a request with a form, the form's name
// and its fields in their order, as in "show ADDRESS QuestionEntry: Name_Full=...
// CompanyName=...". Fields of a request without a form name are not written.
class RecordingViewer final : public PageViewer {
  public:
    explicit RecordingViewer(Outside& o) : out_(o) {}
    void show(const PageRequest& r) override {
        std::string line = "show " + r.address;
        if (!r.form.empty()) {
            line += " " + r.form + ":";
            for (const FormField& f : r.fields) {
                line += " " + f.name + "=" + f.value;
            }
        }
        out_.add(line);
    }

  private:
    // A reference to the Workstation's journal, not a copy, so the Workstation must outlive the
    // viewer. The tests get this by declaring it before the ShellWindow.
    Outside& out_;
};

// Stands in for the system by writing down what would be started or opened; no process is made. A
// program's line is "start" and its arguments joined by blanks, so an argument that itself holds a
// blank cannot be told from two.
class RecordingStarter final : public ProcessStarter {
  public:
    // refuseOpen: no desktop opener can be started, as on a machine without a browser.
    RecordingStarter(Outside& o, bool refuseOpen) : out_(o), refuseOpen_(refuseOpen) {}
    bool start(const std::vector<std::string>& argv) override {
        std::string line = "start";
        for (const std::string& a : argv) {
            line += " " + a;
        }
        out_.add(line);
        // A program start succeeds even when refuseOpen is set, which keeps the tests without a
        // browser to the failures of open().
        return true;
    }
    bool open(const std::string& target) override {
        // The line is written before the refusal is returned, so the journal shows the attempt
        // even when no browser can be started. The test of the browser boxes relies on this to
        // know which addresses were tried.
        out_.add("open " + target);
        return !refuseOpen_;
    }

  private:
    Outside& out_;
    bool refuseOpen_;
};

// What FakeIdentity answers, with defaults for a start that goes well: the file is read, its
// customer information is valid, and the customer window is not asked for. A test names just the
// members that differ.
struct IdentityAnswers {
    bool readable = true;
    bool valid = true;
    bool supplied = false;
    bool fatal = false;
    bool refused = false;  // the library refused the file and told the user why
};

// Plays the identity library with fixed answers and writes the calls that matter for the order of
// events to the journal. initialize() is not journalled; the group it was handed is kept in group_
// for a test to look at after the run.
class FakeIdentity final : public ShellIdentity {
  public:
    FakeIdentity(Outside& o, IdentityAnswers a) : out_(o), a_(a) {}
    // The shell window takes the identity when it is made, so its own window can be given to the
    // identity only afterwards. The pointer is not owned. Without this call customerInfoWindow()
    // writes the plain line, whether the shell is hidden or not.
    void watch(const win::Window& w) { w_ = &w; }
    bool initialize(const ASG& group, bool& fatal) override {
        group_ = group;
        // Both answers go out together: the fatal flag through the reference and readability as
        // the result. With {.fatal = true} the result is still true, so the shell has to look at
        // the flag and not at the result alone.
        fatal = a_.fatal;
        return a_.readable;
    }
    bool validateCustomerInfo() override {
        out_.add("validate");
        return a_.valid;
    }
    bool customerInfoWindow() override {
        // Looks at the shell at the moment it asks for the customer window. The words "over a
        // hidden shell" in the journal therefore show that the shell was not yet on the screen
        // when the user was asked.
        const bool hidden = w_ != nullptr && w_->windowHidden();
        out_.add(std::string("customer window") + (hidden ? " over a hidden shell" : ""));
        return a_.supplied;
    }
    bool customerInfoRefused() override { return a_.refused; }
    GCI customerDetails() override {
        GCI g{};
        // The apostrophe, ampersand and angle brackets are there on purpose: the expected form
        // fields hold them unchanged, so escaping done too early, before the page viewer, would
        // show up in the journal.
        g.CONTACT = "Pat O'Hara";
        g.COMPANY = "O'Hara & <Sons>";
        g.EMAILADDRESS = "pat@example.invalid";
        return g;
    }
    void aboutBox() override { out_.add("about"); }
    ASG group_{};

  private:
    Outside& out_;
    IdentityAnswers a_;
    const win::Window* w_ = nullptr;
};

// File names the Workstation creates, empty, in its program folder. They must be the names in the
// "start ~/bin/..." lines of the setups.
constexpr const char* kTools[] = {"TariffDesk", "SectorDesk",   "OverseasDesk", "PointVerify",
                                  "MassMatch",  "MassReckoner", "UnitSwap",     "PieceTally"};

// The postal reference library's installed manuals, below the program folder.
constexpr const char* kManuals[] = {
    "Reference/Dmm/Html/Dmm/DmmToc.Htm", "Reference/Dmm/Pdf/Dmm300/DmmTc.Pdf",
    "Reference/Imm/Html/ImmToc.Htm", "Reference/Imm/Pdf/Imm/ImmTc.Pdf",
    "Reference/Csr/Html/Csr.Htm"};

// A workstation: the suite's tools in a program folder (or none), and, when asked, the
// maker's products, Orrinda and one partner tool installed, and the reference library and
// the shells' user's guides.
class Workstation {
  public:
    // The settings file goes to the folder QMINI_GETQMFOLDER names at this moment, and the tests
    // make their CalculatorRun first. The program and data folders exist in every case; without
    // tools the program folder just holds none of them.
    Workstation(bool tools, bool products, bool library = false) {
        out.root = folder.path().string();
        std::filesystem::create_directories(programs());
        std::filesystem::create_directories(data());
        if (tools) {
            for (const char* t : kTools) {
                testkit::writeFile(programs() + "/" + t, "");
            }
        }
        // The section heading is written even when no product follows, so a workstation without
        // products still has install settings with their [Quillmark] section.
        std::string ini = "[Quillmark]\n";
        if (products) {
            testkit::writeFile(file("maker/Crateway"), "");
            testkit::writeFile(file("orrinda/OrrindaPlus"), "");
            testkit::writeFile(file("partner/Routewell"), "");
            ini += "Crateway707Path=" + file("maker/Crateway") +
                   "\nOrrindaPath=" + file("orrinda") + "\n";
            // Crateway and Orrinda are named in the install settings, the first by its program and
            // the second by its folder, while the partner's Routewell is named by a folder in the
            // registry. The setups thus go through both sources.
            std::optional<os::RegistryKey> key;
            os::RegistryKey::create(os::reg::kLocalMachine,
                                    "SOFTWARE\\Orvale Software\\Routewell 2010\\Paths",
                                    os::reg::kReadWrite, key);
            const std::string path = file("partner");
            // The bytes of a registry string include its closing zero, which std::string leaves
            // out when it is copied as bytes, so it is added by hand.
            key->write("Orvale_PATH",
                       {.type = os::reg::kString, .bytes = path + std::string(1, '\0')});
        }
        testkit::writeFile(profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini", ini);
        if (library) {
            for (const char* m : kManuals) {
                testkit::writeFile(file("bin/" + std::string(m)), "");
            }
            testkit::writeFile(data() + "/Concierge.Htm", "");
            testkit::writeFile(data() + "/Almanac.Htm", "");
        }
    }

    // Gives a path below the test folder and makes the folders above it, but not the file itself.
    // file("orrinda") therefore names a folder that exists only because OrrindaPlus was written
    // below it before.
    std::string file(const std::string& rel) {
        const std::string f = folder.file(rel);
        std::filesystem::create_directories(std::filesystem::path(f).parent_path());
        return f;
    }
    std::string programs() const { return folder.file("bin"); }
    std::string data() const { return folder.file("data"); }

    // The start values a shell would otherwise get from startShell(), so the window tests do not
    // depend on reading settings for them. Only the edition's code varies; a test that needs a
    // sponsor sets it on the result.
    ShellStart start(uint8_t edition) const {
        return {.dataFolder = data(),
                .edition = {.code = edition},
                .ownIni = folder.file("own.ini"),
                .supportTelephone = "555-0100",
                .supportEmail = "help@example.invalid"};
    }

    ShellServices services(IdentityAnswers answers = {}) {
        identity = std::make_shared<FakeIdentity>(out, answers);
        return {.identity = identity,
                .starter = std::make_shared<RecordingStarter>(out, noBrowser),
                .scaleBridge = scale,
                .viewer = std::make_shared<RecordingViewer>(out),
                .programFolder = programs(),
                .startScaleService = [this] {
                    // Records the request and reports success, but the scripted scale stays as it
                    // was. A test that wants the service to come up must call scale->service(true)
                    // itself.
                    out.add("start the scale service");
                    return true;
                }};
    }

    testkit::TempFolder folder;
    // The recorders hold references to this member and the start function holds the Workstation's
    // address, so a Workstation must stay where it is while a window uses its services.
    Outside out;
    // Read when services() builds the starter, and copied into it. Setting it after that call has
    // no effect on a window already made.
    bool noBrowser = false;
    std::shared_ptr<ScriptedScale> scale = std::make_shared<ScriptedScale>();
    std::shared_ptr<FakeIdentity> identity;
};

// A person's click: the control's tab to the front first.
bool press(win::Window& w, const std::string& label) {
    // Climbs from the control to the top of the window. At each tab on the way it looks up the
    // tab's place among its parent's members and chooses it; the places count from 1 for
    // chooseTab, so index 1 becomes tab 2. An unknown label gives kNoControl, and the loop does
    // not run.
    for (win::ControlId c = w.id(label); c != win::kNoControl; c = w.parent(c)) {
        if (w.kind(c) == win::ControlKind::Tab) {
            const auto tabs = w.members(w.parent(c));
            for (size_t i = 0; i < tabs.size(); ++i) {
                if (tabs[i] == c) {
                    win::user::chooseTab(w, w.parent(c), static_cast<int>(i) + 1);
                }
            }
        }
    }
    // The result tells whether the click was accepted, which is why the callers wrap it in
    // EXPECT_TRUE: a control the user cannot reach fails there and not later as an empty journal.
    return win::user::click(w, label);
}

// Takes the texts and signals sent to the scale service and leaves both lists empty. Texts come
// first and signals after them, whatever the order in which they were sent, so these lines prove
// the order within each kind but not between the two.
Journal scaleLines(ScriptedScale& s) {
    Journal j;
    for (const std::string& t : std::exchange(s.texts, {})) {
        j.push_back("text " + t);
    }
    for (const std::string& t : std::exchange(s.sentSignals, {})) {
        j.push_back("signal " + t);
    }
    return j;
}

// One entry of a setup. `outside` is compared as a whole and in order, so an empty journal means
// that nothing may start, open or be said. An empty `stats` means that neither a count nor the
// debug line is checked.
struct Press {
    std::string control;
    std::string stats;  // the statistics name counted, or empty
    Journal outside;    // what started or opened
};

// The rows of setups() fill these members by position, and four flags stand side by side: tools,
// products, library, systemBrowser. A flag put in the wrong place still compiles.
struct ShellSetup {
    std::string name;
    ShellId shell;
    uint8_t edition;
    bool tools;
    bool products;
    bool library;                     // the reference library and the user's guides installed
    bool systemBrowser;               // the settings send the support pages to the system's browser
    std::vector<std::string> hidden;  // controls out of the user's reach in this edition
    std::vector<Press> presses;
};

// What the standard edition sends to show the scale service. The number after SetCustomization is
// 0 here and 2 for Concierge's Varnholt edition, but Almanac's Orvale edition, whose code is 1, is
// expected to send 0 as well.
const Journal kOpenScale0 = {"text 20:SetCustomization 0", "text 20:SetTopmost", "signal 20:204"};

// The table behind both tests that press every entry. The CalledBy argument is 5 for Concierge and
// 12 for Almanac, the same numbers the shells give the identity library as their program class.
std::vector<ShellSetup> setups() {
    const std::string maker = "open https://www.quillmark.example";
    const std::string partner = "open https://www.orvale.example";
    // Without a leading "show" or "open", as the rows use it with both: the shell's own page
    // window by default, the system's browser when the settings say so. `remote` is kept bare for
    // the same reason.
    const std::string latest =
        "https://www.quillmark.example/LatestVersion/LatestVersionForQMKProducts.asp?";
    const std::string remote = "https://www.quillmark.example/support/gotoassist";
    // The start of a box as pressEvery writes it, caption, colon and text; a row adds the path
    // that was looked for.
    const std::string noGuide =
        "box Concierge User's Guide is Unavailable: Unable to find Help file ";
    // Buttons that share a statistics name add up: Almanac's three domestic rates buttons must
    // leave a count of 3. Concierge's Steelyard button and menu item give 2, whereas Almanac's
    // menu item counts nothing. In the row without tools a press still counts, though nothing
    // starts and no box comes up.
    return {
        {"Concierge standard",
         ShellId::Concierge,
         0,
         true,
         false,
         true,
         false,
         {"?ONLINESCALEMANUFACTURERWEBSITE", "?ONLINESEPARATOR", "?BTNTEST", "?STRDEBUG",
          "?HELPUPDATEPROGRAMCHANGESONLY", "?HELPUPDATEPROGRAMUPDATEDESTINATIONFILESONLY",
          "?HELPSEARCHKNOWLEDGEBASE", "?HELPGETSUPPORT:EMAILREQUEST",
          "?HELPGETSUPPORT:MAKESUGGESTION", "?HELPGETSUPPORT:SUBMITQUESTION"},
         {
             {"?BTNDOMESTICRATESCALC", "BtnDomRatesCalc", {"start ~/bin/TariffDesk CalledBy=5"}},
             {"?BTNSECTORDESK", "BtnSectorDesk", {"start ~/bin/SectorDesk CalledBy=5"}},
             {"?BTNINTERNATIONALRATESCALC",
              "BtnIntlRatesCalc",
              {"start ~/bin/OverseasDesk CalledBy=5"}},
             {"?BTNADDRCHECKCALC", "BtnAddrCheck", {"start ~/bin/PointVerify CalledBy=5"}},
             {"?BTNNIMBREL", "", {"open https://www.nimbrel.example/"}},
             {"?BTNOPENSTEELYARD", "BtnSteelyard", kOpenScale0},
             {"?BTNWTCOMPARE", "BtnCompareWeights", {"start ~/bin/MassMatch CalledBy=5"}},
             {"?BTNWTCALC", "BtnWeightCalc", {"start ~/bin/MassReckoner CalledBy=5"}},
             {"?BTNWTCONVERT", "BtnCnvrtWeights", {"start ~/bin/UnitSwap CalledBy=5"}},
             {"?BTNWTCOUNT", "BtnPieceCount", {"start ~/bin/PieceTally CalledBy=5"}},
             {"?BTNCRATEWAY", "BtnCrateway", {maker + "/crateway"}},
             {"?BTNORRINDA", "BtnOrrinda", {maker + "/Products/Orrinda"}},
             {"?BTNLEDGERWISE", "BtnLedgerwise", {maker + "/ledgerwise"}},
             {"?BTNBAYFORTH", "BtnBayforth", {maker + "/bayforth"}},
             {"?FILEOPENSTEELYARD", "BtnSteelyard", kOpenScale0},
             {"?ONLINEUSPSWEBSITE", "", {"open https://www.usps.com/"}},
             {"?ONLINEORDERUSPSSUPPLIES", "", {"open https://store.usps.com/"}},
             {"?HELPUSERSGUIDE", "", {"show file://~/data/Concierge.Htm"}},
             {"?HELPCHECKFORUPDATES", "", {"show " + latest + "CONCIERGEBuildVersion=20.22.07.10"}},
             {"?HELPUPDATEPROGRAMFULLDOWNLOAD", "", {maker + "/softwareupdates/Concierge.asp"}},
             {"?HELPGETSUPPORT:JOINSUPPORTSESSION",
              "",
              {"show " + remote +
               " QuestionEntry: Name_Full=Pat O'Hara CompanyName=O'Hara & <Sons> "
               "Email=pat@example.invalid"}},
             {"?HELPONLINELEARNINGCENTER", "", {maker + "/Learning"}},
             {"?FILECUSTOMERINFOSCREEN", "", {"customer window"}},
             {"?HELPPRODUCTINFORMATIONQUILLMARKHOMEPAGE", "", {maker + "/"}},
             {"?HELPPRODUCTINFORMATIONCONCIERGEHOMEPAGE", "", {maker + "/Concierge"}},
             {"?HELPMAKEASUGGESTION", "", {maker + "/MakeSuggestions"}},
             {"?HELPABOUT", "", {"about"}},
         }},
        {"Concierge for Varnholt, the maker's products installed, pages in the system's browser",
         ShellId::Concierge,
         2,
         true,
         true,
         false,
         true,
         {"?BTNTEST"},
         {
             {"?ONLINESCALEMANUFACTURERWEBSITE", "", {"open https://www.varnholt.example/"}},
             {"?BTNOPENSTEELYARD",
              "BtnSteelyard",
              {"text 20:SetCustomization 2", "text 20:SetTopmost", "signal 20:204"}},
             {"?BTNCRATEWAY", "BtnCrateway", {"start ~/maker/Crateway"}},
             {"?BTNORRINDA", "BtnOrrinda", {"start ~/orrinda/OrrindaPlus"}},
             {"?BTNLEDGERWISE", "BtnLedgerwise", {maker + "/ledgerwise"}},
             {"?HELPCHECKFORUPDATES", "", {"open " + latest + "CONCIERGEBuildVersion=20.22.07.10"}},
             {"?HELPGETSUPPORT:JOINSUPPORTSESSION", "", {"open " + remote}},
             {"?HELPUSERSGUIDE", "", {noGuide + "~/bin/UsersGuide.html"}},
         }},
        {"Concierge for Grisdale without the suite's tools",
         ShellId::Concierge,
         3,
         false,
         false,
         false,
         false,
         {"?BTNTEST"},
         {
             {"?BTNSECTORDESK", "BtnSectorDesk", {}},
             {"?BTNWTCOUNT", "BtnPieceCount", {}},
             {"?ONLINESCALEMANUFACTURERWEBSITE", "", {"open https://www.grisdale.example/"}},
         }},
        {"Almanac standard",
         ShellId::Almanac,
         0,
         true,
         false,
         true,
         false,
         {"?GRPORVALE", "?BTNROUTEWELL2010", "?BTNLABELCRAFT", "?BTNTEST", "?STRDEBUG",
          "?HELPUPDATEPROGRAMCHANGESONLY", "?HELPUPDATEPROGRAMUPDATEDESTINATIONFILESONLY"},
         {
             {"?BTNDOMESTICRATESCALC1", "BtnDomRatesCalc", {"start ~/bin/TariffDesk CalledBy=12"}},
             {"?BTNDOMESTICRATESCALC2", "BtnDomRatesCalc", {"start ~/bin/TariffDesk CalledBy=12"}},
             {"?BTNDOMESTICRATESCALC3", "BtnDomRatesCalc", {"start ~/bin/TariffDesk CalledBy=12"}},
             {"?BTNSECTORDESK1", "BtnSectorDesk", {"start ~/bin/SectorDesk CalledBy=12"}},
             {"?BTNSECTORDESK2", "BtnSectorDesk", {"start ~/bin/SectorDesk CalledBy=12"}},
             {"?BTNSECTORDESK3", "BtnSectorDesk", {"start ~/bin/SectorDesk CalledBy=12"}},
             {"?BTNINTERNATIONALRATESCALC2",
              "BtnIntlRatesCalc",
              {"start ~/bin/OverseasDesk CalledBy=12"}},
             {"?BTNINTERNATIONALRATESCALC",
              "BtnIntlRatesCalc",
              {"start ~/bin/OverseasDesk CalledBy=12"}},
             {"?BTNDMMHTML", "BtnDmmHtml", {"open ~/bin/Reference/Dmm/Html/Dmm/DmmToc.Htm"}},
             {"?BTNDMMPDF", "BtnDmmPdf", {"open ~/bin/Reference/Dmm/Pdf/Dmm300/DmmTc.Pdf"}},
             {"?BTNDMMUSPSONLINE", "BtnDmmUspsOnline", {maker + "/postalexplorer"}},
             {"?BTNIMMHTML", "BtnImmHtml", {"open ~/bin/Reference/Imm/Html/ImmToc.Htm"}},
             {"?BTNIMMPDF", "BtnImmPdf", {"open ~/bin/Reference/Imm/Pdf/Imm/ImmTc.Pdf"}},
             {"?BTNIMMUSPSONLINE", "BtnImmUspsOnline", {maker + "/postalexplorer"}},
             {"?BTNCSR", "BtnCustSupportRuling", {"open ~/bin/Reference/Csr/Html/Csr.Htm"}},
             {"?BTNORRINDA", "BtnOrrinda", {maker + "/Products/Orrinda"}},
             {"?BTNLEDGERWISE", "BtnLedgerwise", {maker + "/ledgerwise"}},
             {"?BTNBAYFORTH", "BtnBayforth", {maker + "/bayforth"}},
             {"?BTNCRATEWAY", "BtnCrateway", {maker + "/crateway/"}},
             {"?BTNCHECKADDRESS", "BtnAddrCheck", {"start ~/bin/PointVerify CalledBy=12"}},
             {"?BTNOPENSTEELYARD", "BtnSteelyard", kOpenScale0},
             {"?BTNWTCOMPARE", "BtnCompareWeights", {"start ~/bin/MassMatch CalledBy=12"}},
             {"?BTNWTCALC", "BtnWeightCalc", {"start ~/bin/MassReckoner CalledBy=12"}},
             {"?BTNWTCONVERT", "BtnCnvrtWeights", {"start ~/bin/UnitSwap CalledBy=12"}},
             {"?BTNWTCOUNT", "BtnPieceCount", {"start ~/bin/PieceTally CalledBy=12"}},
             {"?FILEOPENSTEELYARD", "", kOpenScale0},
             {"?ONLINEUSPSWEBSITE", "", {"open https://www.usps.com/"}},
             {"?ONLINEORDERUSPSSUPPLIES", "", {"open https://store.usps.com/"}},
             {"?HELPUSERSGUIDE", "", {"show file://~/data/Almanac.Htm"}},
             {"?HELPCHECKFORUPDATES", "", {"show " + latest + "ALMANACBuildVersion=20.22.07.10"}},
             {"?HELPUPDATEPROGRAMFULLDOWNLOAD", "", {maker + "/softwareupdates/almanac.asp"}},
             {"?HELPONLINELEARNINGCENTER", "", {maker + "/Learning"}},
             {"?FILECUSTOMERINFOSCREEN", "", {"customer window"}},
             {"?HELPPRODUCTINFORMATIONQUILLMARKHOMEPAGE", "", {maker + "/"}},
             {"?HELPMAKEASUGGESTION", "", {maker + "/MakeSuggestions/"}},
             {"?HELPABOUT", "", {"about"}},
         }},
        {"Almanac for Orvale, the maker's products installed, no reference library",
         ShellId::Almanac,
         1,
         true,
         true,
         false,
         false,
         {"?BTNTEST"},
         {
             {"?BTNCRATEWAY", "BtnCrateway", {"start ~/maker/Crateway CalledBy=12"}},
             {"?BTNLEDGERWISE", "BtnLedgerwise", {partner + "/prodserv/qm/ledgerwise.asp"}},
             {"?BTNBAYFORTH", "BtnBayforth", {partner + "/prodserv/qm/bayforth.asp"}},
             {"?BTNROUTEWELL2010", "BtnRoutewell2010", {"start ~/partner/Routewell"}},
             {"?BTNLABELCRAFT", "BtnLabelcraft", {partner + "/prodserv/software/labelcraft.asp"}},
             {"?BTNOPENSTEELYARD", "BtnSteelyard", kOpenScale0},
             // A manual that is not installed offers its online edition.
             {"?BTNDMMPDF",
              "BtnDmmPdf",
              {maker + "/postalexplorer",
               "box DMM PDF: The DMM PDF is not installed "
               "(~/bin/Reference/Dmm/Pdf/Dmm300/DmmTc.Pdf).\n\nOpen its online edition "
               "instead?\nhttps://www.quillmark.example/postalexplorer"}},
             {"?BTNCSR",
              "BtnCustSupportRuling",
              {maker + "/postalexplorer",
               "box Customer Support Rulings: The Customer Support Rulings is not installed "
               "(~/bin/Reference/Csr/Html/Csr.Htm).\n\nOpen its online edition "
               "instead?\nhttps://www.quillmark.example/postalexplorer"}},
             {"?BTNIMMUSPSONLINE", "BtnImmUspsOnline", {maker + "/postalexplorer"}},
             {"?HELPUSERSGUIDE",
              "",
              {"box Almanac User's Guide is Unavailable: Unable to find Help file "
               "~/bin/UsersGuide.html"}},
         }},
    };
}

// Presses each of the setup's entries in its shell, on a workstation with or without a web
// browser, and hands what each press reached outside (the boxes last) to `took`.
void pressEvery(const ShellSetup& s, bool noBrowser,
                const std::function<void(const Press&, const Journal&, win::Window&)>& took,
                std::map<std::string, int>* counts = nullptr) {
    // The steps queued below run inside run.run(w), in their order, and not where they are
    // written. What they capture by reference must live until then, and the counts can be read
    // only after it.
    CalculatorRun run;
    Workstation ws(s.tools, s.products, s.library);
    // Has to come before ws.services() further down, which copies the flag into the starter.
    ws.noBrowser = noBrowser;
    // Written to the settings before the window is made. With it the support pages are expected as
    // "open" lines, and the remote session opens its bare address without the customer's form
    // fields.
    if (s.systemBrowser) {
        profile::QMINI_PUT({.section = "WebSites",
                            .key = "SupportBrowser",
                            .file = run.context().settingsFolder() + "/CoreData707.ini"},
                           "System");
    }
    // Catches the message boxes for the life of the run, so that none waits for an answer from a
    // person and their words can be compared.
    rt::HookRecorder hooks;
    const ShellConstants& shell = shellConstants(s.shell);
    ShellWindow w(shell, ws.start(s.edition), run.context(), ws.services());
    // Must follow the making of the window and come before the run, as the identity is asked while
    // the window starts.
    ws.identity->watch(w.window());
    run.step([&](win::Window& win) {
        for (const std::string& h : s.hidden) {
            EXPECT_FALSE(win.reachable(h)) << h;
        }
        // The close button says what it does, whatever the shell and edition.
        EXPECT_EQ(win.text(control::kClose), "Close");
        EXPECT_EQ(win.tip(control::kClose), "Close this program, or Esc or Alt-F4");
        // Empties both journals once the window is up. Otherwise the start's own lines, such as
        // "validate", would be counted as the work of the first press.
        ws.out.take();
        scaleLines(*ws.scale);
    });
    for (const Press& p : s.presses) {
        // The click is one step and the look at its effects the next, which leaves the window a
        // turn between them to act on it. `p` refers to an entry of the setup, which outlives the
        // run, so the capture by reference holds.
        run.step([&](win::Window& win) { EXPECT_TRUE(press(win, p.control)) << p.control; });
        run.step([&](win::Window& win) {
            Journal got = ws.out.take();
            for (const std::string& l : scaleLines(*ws.scale)) {
                got.push_back(l);
            }
            // The boxes pass through the journal to get the test folder written as "~", then go to
            // the end of the lines. A row with both, such as Almanac's DMM PDF without the manual,
            // therefore lists the opened address before the box, although the box asks about it.
            for (const rt::MessageRequest& m : hooks.messages()) {
                ws.out.add("box " + m.caption + ": " + m.text);
            }
            // Without this the box of one press would be found again after each of the following
            // ones.
            hooks.clear();
            for (const std::string& l : ws.out.take()) {
                got.push_back(l);
            }
            took(p, got, win);
            if (!p.stats.empty() && counts != nullptr) {
                ++(*counts)[p.stats];
            }
            // Comes after `took`, which reads the debug line. Clearing it means the next press has
            // to write its own "... pressed"; two buttons with the same statistics name in a row
            // could otherwise pass on the old text.
            win.setText(control::kDebug, "");
        });
    }
    // Queued last, so the run ends after the final entry. A window closed by its user ends with
    // Level::Benign; a shell that never opens ends with Level::Cancel, as tests further down show.
    run.step([&](win::Window& win) { win::user::closeBox(win); });
    EXPECT_EQ(run.run(w), win::Level::Benign);
    if (counts == nullptr) {
        return;
    }
    // Compares the statistics file with the presses counted in the steps. Each setup has a
    // workstation of its own, so the counts in the file start from nothing.
    for (const auto& [name, n] : *counts) {
        EXPECT_EQ(profile::QMINI_GET({.section = w.statistics().section(name),
                                      .key = "BtnCount",
                                      .file = w.statistics().path()}),
                  std::to_string(n))
            << name;
    }
    // A statistics file must not appear just because the shell ran; only a counted press may make
    // it.
    if (counts->empty()) {
        EXPECT_FALSE(std::filesystem::exists(w.statistics().path()));
    }
}

// Checks each entry three ways: what it reached outside, the debug line it leaves, and, through
// `counts`, the number written to the statistics file once the window is closed.
TEST(ShellWindow, EveryEntryStartsOrOpensWhatItsShellAndEditionSay) {
    for (const ShellSetup& s : setups()) {
        SCOPED_TRACE(s.name);
        std::map<std::string, int> counts;
        pressEvery(
            s, false,
            [](const Press& p, const Journal& got, win::Window& win) {
                EXPECT_EQ(got, p.outside) << p.control;
                if (!p.stats.empty()) {
                    EXPECT_EQ(win.text(control::kDebug), p.stats + " pressed") << p.control;
                }
            },
            &counts);
    }
}

// The maker's site is a setting a user may change while the shell runs (pointing it at a
// test site, say): the pages in the shell's window and those in the browser both go to the
// site set last, from the next press on.
TEST(ShellWindow, TheMakersSiteSetWhileTheShellRunsIsTheOneItsItemsOpen) {
    CalculatorRun run;
    Workstation ws(false, false);
    ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
    const std::string settings = run.context().settingsFolder() + "/CoreData707.ini";
    // Changes the setting in the file the shell reads, as an editor beside the running shell
    // would; nothing tells the window about it. The test passes only if the site is looked up anew
    // for each press.
    const auto site = [&](const std::string& host) {
        profile::QMINI_PUT({.section = "WebSites", .key = "MakerSite", .file = settings}, host);
    };
    const std::string latest =
        "/LatestVersion/LatestVersionForQMKProducts.asp?"
        "CONCIERGEBuildVersion=20.22.07.10";
    const std::string update = "/softwareupdates/Concierge.asp";
    for (const std::string host : {"http://127.0.0.1:8001", "http://127.0.0.1:8002"}) {
        // `host` is captured by copy, since the loop's string is gone by the time the step runs.
        // The setting is written inside the step, and so while the window is open; written
        // outside, both values would be stored before the run and only the second would be seen.
        run.step([&, host](win::Window& win) {
            site(host);
            ws.out.take();
            EXPECT_TRUE(press(win, "?HELPCHECKFORUPDATES"));
        });
        run.step(
            [&](win::Window& win) { EXPECT_TRUE(press(win, "?HELPUPDATEPROGRAMFULLDOWNLOAD")); });
        run.step([&, host](win::Window&) {
            // One journal for both presses shows the two ways out: the update page goes to the
            // shell's page viewer, the download to the browser. Both must carry the host of this
            // round, port 8001 first and 8002 in the second.
            EXPECT_EQ(ws.out.take(), (Journal{"show " + host + latest, "open " + host + update}));
        });
    }
    run.step([&](win::Window& win) { win::user::closeBox(win); });
    EXPECT_EQ(run.run(w), win::Level::Benign);
}

// On a machine where no browser can be started, every item that opens an address, whichever
// way it gets there (a page, a product's fallback page, a manual, a support page sent to the
// system's browser), says so in a box that gives the whole address, captioned with the item.
TEST(ShellWindow, EveryItemThatOpensAnAddressSaysSoWithoutABrowser) {
    // Counts the expected "open" lines over all setups, as a guard for the end of the test.
    size_t items = 0;
    for (const ShellSetup& s : setups()) {
        SCOPED_TRACE(s.name);
        pressEvery(s, true, [&](const Press& p, const Journal& got, win::Window&) {
            // `boxes` holds the warnings still owed. An "open" line adds the text its address
            // calls for, and a box with that text strikes it off; whatever is left at the end was
            // tried without a word to the user. This works because pressEvery puts the boxes after
            // the "open" lines.
            Journal opened;
            Journal boxes;
            for (const std::string& line : got) {
                // Finds the end of the caption in "box CAPTION: No web browser ...". Searching for
                // the words and not just for a colon leaves out other boxes, such as the offer of
                // a manual's online edition.
                const size_t colon = line.find(": No web browser");
                if (line.starts_with("open ")) {
                    opened.push_back(line);
                    // Takes the address after "open ", five characters. The folder reads "~" here
                    // and in the box too, as both went through the journal, so the texts can be
                    // compared directly.
                    boxes.push_back(nothingStarted(line.substr(5)));
                } else if (line.starts_with("box ") && colon != std::string::npos) {
                    const std::string caption = line.substr(4, colon - 4);
                    EXPECT_FALSE(caption.empty()) << p.control;
                    // A menu item's text marks its shortcut key with "&"; the mark must not be
                    // carried over into the caption.
                    EXPECT_EQ(caption.find('&'), std::string::npos) << p.control << ": " << caption;
                    boxes.erase(std::remove(boxes.begin(), boxes.end(), line.substr(colon + 2)),
                                boxes.end());
                }
            }
            EXPECT_EQ(boxes, Journal{}) << p.control << ": opened with no word";
            // The address must also have been tried, as a shell that opened nothing would owe no
            // box and pass the check above. Further "open" lines beyond the expected ones are
            // allowed here.
            for (const std::string& line : p.outside) {
                if (line.starts_with("open ")) {
                    ++items;
                    EXPECT_NE(std::find(opened.begin(), opened.end(), line), opened.end())
                        << p.control;
                }
            }
        });
    }
    // A loop over an emptied table would pass without testing anything; the floor makes that fail.
    EXPECT_GE(items, 40u) << "the table reaches the shells' addresses";
}

TEST(ShellStartUp, WithoutADataFolderTheFatalBoxSaysSoAndNothingGoesOn) {
    struct Case {
        ShellId shell;
        std::string caption;
        std::string text;
    };
    const Case cases[] = {
        {ShellId::Concierge, "CONCIERGE Fatal Error",
         "Cannot locate the Concierge data directory!\nPlease call Quillmark Tech Support at "
         "1-800-555-0142\n\nThis program will now shut down."},
        {ShellId::Almanac, "ALMANAC Fatal Error",
         "Cannot locate the Almanac's data directory!\nPlease call Quillmark Tech Support at "
         "1-800-555-0142\n\nThis program will now shut down."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        testkit::TempEnv env;
        std::filesystem::create_directories(env.settings());
        // Only the support settings exist, with no install settings beside them. The number given
        // here must turn up in the box, which shows that the telephone is read before the data
        // folder is looked for or, at the latest, for the box.
        testkit::writeFile(env.settings() + "/CoreData707.ini",
                           "[Support]\nTelephone=1-800-555-0142\n");
        program::Context context("Shell", env.settings(), rt::CommandLine("shell", {}),
                                 kCoreSettingsFile);
        rt::HookRecorder hooks;
        ShellStart start;
        EXPECT_FALSE(startShell(shellConstants(c.shell), context, start));
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].caption, c.caption);
        EXPECT_EQ(hooks.messages()[0].text, c.text);
        EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Information);
        // A start that fails must leave the context on the core settings file; only a successful
        // start moves it to the shell's own file.
        EXPECT_EQ(context.iniPath(), env.settings() + "/CoreData707.ini");
    }
}

// Each case puts something unusable where the install settings belong. Text without the section
// and a folder in the file's place need different words, and the box must name the path with the
// fault.
TEST(ShellStartUp, InstallSettingsThatAreNoneAreNamedWithWhatIsWrongAndWhatToDo) {
    struct Case {
        const char* name;
        // Gets the path and not a file's contents, because one case makes a folder there.
        std::function<void(const std::string&)> make;
        std::string fault;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& p) { testkit::writeFile(p, "\x7f\x01\x9czq\n=;\n"); },
         "holds no section [Quillmark] with the suite's folders"},
        {"another program's settings",
         [](const std::string& p) { testkit::writeFile(p, "[Other]\nCabinet=/x\n"); },
         "holds no section [Quillmark] with the suite's folders"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); },
         "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempEnv env;
        std::filesystem::create_directories(env.settings());
        const std::string ini = env.settings() + "/QMKInstall.Ini";
        c.make(ini);
        program::Context context("Shell", env.settings(), rt::CommandLine("shell", {}),
                                 kCoreSettingsFile);
        rt::HookRecorder hooks;
        ShellStart start;
        EXPECT_FALSE(startShell(shellConstants(ShellId::Concierge), context, start));
        ASSERT_EQ(hooks.messages().size(), 1u) << "one box, the one that names the file";
        EXPECT_EQ(hooks.messages()[0].caption, "CONCIERGE Fatal Error");
        const std::string text = hooks.messages()[0].text;  // messages() gives a copy
        // rfind with position 0 can match at the very start only, so this is a "begins with"
        // check: the fault must open the text, before the advice on what to do.
        EXPECT_EQ(text.rfind("The install settings " + ini + " " + c.fault + ".\n", 0), 0u) << text;
        EXPECT_NE(text.find("remove it"), std::string::npos) << text;
        // Else what puts the suite's files back, however it was installed, and the README.
        for (const char* says :
             {"dpkg --verify quillmark", "sudo apt install --reinstall ./quillmark_",
              "sudo apt install --reinstall quillmark\n", "sudo cmake --install build-release",
              "\" in "}) {
            EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
        }
    }
}

TEST(ShellStartUp, TheDataFolderBecomesCurrentAndTheOwnSettingsFileTakesOver) {
    testkit::TempEnv env;
    const std::string data = env.path("data");
    const std::string priv = env.path("private");
    const std::string programs = env.path("programs");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(priv);
    std::filesystem::create_directories(programs + "/Data");
    std::filesystem::create_directories(env.settings());
    // The data folder is given with a closing slash and expected back without one. The shell's
    // program need not exist: its path serves to find Data/Almanac707Startup.Mjs beside it, which
    // carries the edition.
    testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                       "[Quillmark]\nTools707Data=" + data + "/\nPrivateDir=" + priv +
                           "\nAlmanac707ProgPath=" + programs + "/AlmanacStarter\n");
    testkit::writeFile(programs + "/Data/Almanac707Startup.Mjs",
                       "[General_Info]\nCustomizedFor=AlmanacOrvaleVersion\n");
    // startShell() changes the current folder of the whole process, so the old one is kept and put
    // back right after the check. Later tests would otherwise run in a temporary folder that is
    // gone.
    const std::filesystem::path before = std::filesystem::current_path();
    program::Context context("Almanac", env.settings(), rt::CommandLine("almanac", {}),
                             kCoreSettingsFile);
    rt::HookRecorder hooks;
    ShellStart start;
    ASSERT_TRUE(startShell(almanac(), context, start));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(data));
    std::filesystem::current_path(before);
    EXPECT_TRUE(hooks.messages().empty());
    EXPECT_EQ(start.dataFolder, data);
    EXPECT_EQ(start.edition.code, 1);
    // The own settings file lies in PrivateDir, not in the data folder, and the context must point
    // to it from then on, though it was made with the core settings file.
    EXPECT_EQ(start.ownIni, priv + "/Balancia.Ini");
    EXPECT_EQ(context.iniPath(), priv + "/Balancia.Ini");
    // None of the files written here gives a telephone, so this is the number used when the
    // settings are silent.
    EXPECT_EQ(start.supportTelephone, "1-800-555-0199");
}

// The edition changes the name given to the identity library but not the caption of the window,
// which stays the shell's plain title. The class code also belongs to the shell alone: 5 or 12,
// whatever the edition or sponsor.
TEST(ShellWindow, TheIdentityGoesToTheLibraryWithTheEditionsTitle) {
    struct Case {
        ShellId shell;
        uint8_t edition;
        std::string sponsor;
        std::string name;
        int16_t code;
    };
    const Case cases[] = {
        {ShellId::Concierge, 0, "", "Concierge", 5},
        {ShellId::Concierge, 1, "", "The Concierge from Kestrelon", 5},
        {ShellId::Concierge, 0, "Acme", "The Concierge from Acme", 5},
        {ShellId::Almanac, 1, "", "Almanac from Orvale", 12},
        {ShellId::Almanac, 0, "", "Almanac", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRun run;
        Workstation ws(false, false);
        ShellStart start = ws.start(c.edition);
        start.edition.sponsor = c.sponsor;
        ShellWindow w(shellConstants(c.shell), start, run.context(), ws.services());
        std::string caption;
        run.step([&](win::Window& win) {
            caption = win.caption();
            win::user::closeBox(win);
        });
        EXPECT_EQ(run.run(w), win::Level::Benign);
        EXPECT_EQ(caption, std::string(shellConstants(c.shell).title));
        // The copy of the group that the fake took in initialize(), read after the run. Its
        // PROGGRPREF is only a reference to the program's entry, so that entry must still be there
        // once the window is closed; `w` is still in scope at this point.
        const ASG& g = ws.identity->group_;
        EXPECT_EQ(g.VERSIONNO, 4);
        EXPECT_EQ(+g.GROUPSIZE, 384);
        EXPECT_EQ(+g.PROGRAMCLASSNUMBER, c.code);
        EXPECT_EQ(+g.PROGGRPSIZE, 126);
        EXPECT_EQ(+g.CALLBACKMOREABOUTBOX, 0);
        const PIG* pig = rt::lookupQueue<PIG>(g.PROGGRPREF);
        ASSERT_NE(pig, nullptr);
        EXPECT_EQ(pig->PROGNAME.str(), c.name);
        EXPECT_EQ(pig->PROGVERSION.str(), "20.22.07");
        EXPECT_EQ(+pig->PROGBUILDNO, 10);
        EXPECT_EQ(+pig->PROGBUILDDATE, rt::date(6, 28, 2022));
    }
}

TEST(ShellWindow, TheWindowShowsOnlyWithCustomerInformation) {
    struct Case {
        IdentityAnswers answers;
        Journal outside;
        bool shown;
    };
    // With a readable file the information is validated, and the customer window opens only if
    // that fails. An unreadable file leaves out the validation and goes straight to the customer
    // window. In both cases the shell shows only if the user supplies what is needed.
    const Case cases[] = {
        {{.readable = true, .valid = true}, {"validate"}, true},
        {{.readable = true, .valid = false, .supplied = true},
         {"validate", "customer window over a hidden shell"},
         true},
        {{.readable = false, .supplied = true}, {"customer window over a hidden shell"}, true},
        {{.readable = false, .supplied = false}, {"customer window over a hidden shell"}, false},
        // The library's box named the refused file, its folder and setting: no second box.
        {{.readable = false, .supplied = false, .refused = true},
         {"customer window over a hidden shell"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outside.back() + (c.shown ? " shown" : " closed") +
                     (c.answers.refused ? ", refused" : ""));
        CalculatorRun run;
        Workstation ws(false, false);
        rt::HookRecorder hooks;
        ShellWindow w(concierge(), ws.start(0), run.context(), ws.services(c.answers));
        ws.identity->watch(w.window());
        // Stays false when the shell closes before it is shown, as the step then never runs. This
        // is also why the checks on focus and panel are inside the step: they apply to the shown
        // shell alone.
        bool stepRan = false;
        run.step([&](win::Window& win) {
            stepRan = true;
            EXPECT_FALSE(win.windowHidden());
            EXPECT_TRUE(w.panelReady());
            EXPECT_EQ(win.focus(), win.id("?BTNDOMESTICRATESCALC"));
            win::user::closeBox(win);
        });
        // Closing for want of customer information is an ordinary end, with the same level as
        // closing by hand. It differs from the fatal start in the next test, which ends with
        // Level::Cancel.
        EXPECT_EQ(run.run(w), win::Level::Benign);
        EXPECT_EQ(ws.out.take(), c.outside);
        EXPECT_EQ(stepRan, c.shown);
        // Of the five cases just one expects a box: nothing supplied and nothing refused. A shown
        // shell has no need of it, and after a refusal the user has already been told.
        EXPECT_EQ(hooks.messages().size(), c.shown || c.answers.refused ? 0u : 1u);
        if (!hooks.messages().empty()) {
            EXPECT_EQ(hooks.messages()[0].caption, "USER INFORMATION MISSING");
            EXPECT_EQ(hooks.messages()[0].text, "This application will now terminate.");
        }
    }
}

TEST(ShellWindow, AFatalIdentityStartOpensNoWindow) {
    CalculatorRun run;
    Workstation ws(false, false);
    rt::HookRecorder hooks;
    // The other answers keep their good defaults, so the fatal flag alone must stop the start. The
    // telephone and mail address in the box are those of Workstation::start().
    ShellWindow w(almanac(), ws.start(0), run.context(), ws.services({.fatal = true}));
    EXPECT_EQ(run.run(w), win::Level::Cancel);
    EXPECT_TRUE(run.ui().opened().empty());
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].caption, "Program Cannot Start");
    EXPECT_EQ(hooks.messages()[0].text,
              "Fatal Error: Cannot locate Cabinet Directory\r\n\r\nPlease contact Quillmark "
              "Tech Support\r\nat 555-0100 email help@example.invalid");
}

TEST(ShellWindow, ASecondCopyOfAShellOpensNothing) {
    CalculatorRun run;
    Workstation ws(false, false);
    // Plays the copy already running: a bare window with a link signs on to the bridge under
    // Concierge's code, and the 0 says it was accepted. `link` and `running` have to stay in scope
    // while the second copy tries.
    win::Window first;
    const common::WindowLink link(first);
    desktop::BridgePresence running;
    ASSERT_EQ(running.signOn(concierge().programCode, link.handle(), kShellSignOnBits), 0);
    ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
    EXPECT_EQ(run.run(w), win::Level::Cancel);
    EXPECT_EQ(w.signOnResult(), 1);
    EXPECT_TRUE(run.ui().opened().empty());
    // Not even "validate" may be in the journal: the second copy has to give up at the sign-on,
    // before it asks the identity library for anything.
    EXPECT_TRUE(ws.out.take().empty());
}

// Goes from tab 1 to 2, back to 1 and to 2 again. The second round matters because the highlight
// adds a blank to the caption: if leaving a tab did not take the blank off, the captions would
// grow with each visit.
TEST(ShellWindow, TheShownTabIsHighlightedAndLosesItAgain) {
    CalculatorRun run;
    Workstation ws(false, false);
    ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
    // Puts caption, weight and colour into one string, so a highlighted tab reads "Scale Utilities
    // |700|16711680" and a plain one "Postal Calculators|400|0". The bar makes the closing blank
    // visible when a check fails.
    const auto state = [](win::Window& win, const char* tab) {
        return win.text(tab) + "|" + std::to_string(win.font(tab).weight) + "|" +
               std::to_string(win.fontColour(tab));
    };
    run.step([&](win::Window& win) {
        EXPECT_EQ(state(win, "?TABCALCS"), "Postal Calculators |700|16711680");
        EXPECT_TRUE(win::user::chooseTab(win, control::kSheet, 2));
    });
    run.step([&](win::Window& win) {
        EXPECT_EQ(state(win, "?TABCALCS"), "Postal Calculators|400|0");
        EXPECT_EQ(state(win, "?TABSCALE"), "Scale Utilities |700|16711680");
        EXPECT_TRUE(win::user::chooseTab(win, control::kSheet, 1));
    });
    run.step([&](win::Window& win) { EXPECT_TRUE(win::user::chooseTab(win, control::kSheet, 2)); });
    run.step([&](win::Window& win) {
        EXPECT_EQ(state(win, "?TABCALCS"), "Postal Calculators|400|0");
        EXPECT_EQ(state(win, "?TABSCALE"), "Scale Utilities |700|16711680");
        win::user::closeBox(win);
    });
    EXPECT_EQ(run.run(w), win::Level::Benign);
}

// The service is away at the first tick and there at the second and third. Only the second, where
// it is seen for the first time, may move the keyboard back to the shell and set the choice of
// scale back to 1.
TEST(ShellWindow, TheFirstSightingOfTheScaleServiceGivesTheKeyboardBackOnce) {
    // The test sets and reads the keyboard focus itself, which needs the headless window port; the
    // check below stops it on another one.
    auto* port = dynamic_cast<os::HeadlessWindows*>(&os::windowPort());
    ASSERT_NE(port, nullptr);
    CalculatorRun run;
    Workstation ws(false, false);
    // Before the window is made, so that its start does not already count as the first sighting.
    ws.scale->service(false);
    ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
    // The scale service's window, which took the keyboard when the bridge started it.
    const os::WindowHandle scaleService = port->create({0, 0, 200, 100});
    // One round of the panel's timer from a known state: the keyboard is with the scale service,
    // the second scale is chosen, and the service is there or not. The timer comes last, as it
    // acts on what the lines before it have set.
    const auto tick = [&](bool running, const char* choice) {
        run.step([&, running, choice](win::Window& win) {
            port->setFocus(scaleService);
            win.setChoice(panel::kSelect, choice == std::string("other") ? 2 : 1);
            ws.scale->service(running);
            EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
        });
    };
    tick(false, "other");
    run.step([&](win::Window& win) {
        EXPECT_EQ(port->focus(), scaleService) << "no scale service seen yet";
        EXPECT_FALSE(win.disabled(panel::kConfigure)) << "it starts the scale service";
    });
    tick(true, "other");
    run.step([&](win::Window& win) {
        EXPECT_EQ(port->focus(), w.windowHandle());
        EXPECT_FALSE(win.disabled(panel::kConfigure));
        EXPECT_EQ(win.choice(panel::kSelect), 1) << "the choice goes back to the first scale";
    });
    tick(true, "other");
    run.step([&](win::Window& win) {
        // The service ran at the previous tick too, so the shell leaves the keyboard where the
        // user may have put it.
        EXPECT_EQ(port->focus(), scaleService) << "only the first sighting takes it back";
        win::user::closeBox(win);
    });
    EXPECT_EQ(run.run(w), win::Level::Benign);
    // The port belongs to the process and not to this test, so a window made on it has to be taken
    // away by hand.
    port->destroy(scaleService);
}

// A scale service that ended leaves Open Steelyard and Configure within reach: each starts it
// again, and once it publishes it is shown, as it is when it runs.
TEST(ShellWindow, OpenSteelyardAndConfigureStartAScaleServiceThatEnded) {
    for (const char* control : {"?BTNOPENSTEELYARD", "?FILEOPENSTEELYARD", "?BTNCONFIGURESCALE"}) {
        SCOPED_TRACE(control);
        CalculatorRun run;
        Workstation ws(false, false);
        ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
        run.step([&](win::Window& win) {
            // Ended only once the shell is up, and followed by a timer round so that the panel
            // notices. The controls must stay enabled all the same, as they are the way to bring
            // the service back.
            ws.scale->service(false);  // it ended
            EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
        });
        run.step([&](win::Window& win) {
            EXPECT_FALSE(win.disabled(panel::kConfigure));
            EXPECT_FALSE(win.disabled(panel::kOpenScaleService));
            // Throws away the lines from the start, so that what follows comes from the press
            // alone.
            ws.out.take();
            scaleLines(*ws.scale);
            EXPECT_TRUE(press(win, control));
        });
        run.step([&](win::Window& win) {
            EXPECT_EQ(ws.out.take(), Journal{"start the scale service"});
            // The service was asked to start but has not signed on, so the texts that show it must
            // wait. The shell has to remember that the press is still owed.
            EXPECT_EQ(scaleLines(*ws.scale), Journal{}) << "nothing is told to no one";
            ws.scale->service(true);  // it signed on
            EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
        });
        run.step([&](win::Window& win) {
            // The waiting request is met at the first timer round that finds the service. The next
            // round is fired here to show that the request is then forgotten, or the scale service
            // would be brought to the front again and again.
            EXPECT_EQ(scaleLines(*ws.scale), kOpenScale0) << "shown once it runs";
            EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
        });
        run.step([&](win::Window& win) {
            EXPECT_EQ(scaleLines(*ws.scale), Journal{}) << "and shown once";
            EXPECT_EQ(ws.out.take(), Journal{});
            win::user::closeBox(win);
        });
        EXPECT_EQ(run.run(w), win::Level::Benign);
    }
}

// Part of the scale panel test, run in a process of its own: the scale service's side.
TEST(ShellScaleOtherProcess, DISABLED_Publishes) {
    // GoogleTest leaves out tests whose name begins with DISABLED_ unless told otherwise; the
    // panel's test starts this one by name. It signs on as the scale service, uploads one reading
    // of "2.35" and then stays, so that the parent can find it and end it.
    win::Window window;
    const common::WindowLink link(window);
    desktop::BridgePresence bridge;
    ASSERT_EQ(bridge.signOn(common::cScaleClient::kScaleService, link.handle(), 0), 0);
    const SCA a = calculators::testing::publishedScaleArea("2.35", link.handle());
    // Comes after the sign-on, since the published area carries the handle of the window that
    // signed on.
    BRIDGE_SERVER_UPLOADNEWSCALEINFO(&a);
    calculators::testing::stayWhilePublished();
}

// In a process of its own: the bridge library keeps the scale area of the first runtime folder
// it met for the life of the process.
TEST(ShellScalePanel, DISABLED_ShowsThePublishedReading) {
    CalculatorRun run;
    Workstation ws(false, false);
    ShellServices services = ws.services();
    // Replaces the scripted scale with the real bridge before the window is made, so the reading
    // really crosses from one process to another.
    services.scaleBridge = desktop::switchboardScaleBridge();
    ShellWindow w(almanac(), ws.start(0), run.context(), services);
    // The scale service runs, its readings published, until the test ends it.
    std::optional<calculators::testing::PublisherProcess> service;
    // Starts a publisher, waits until it reports its reading as published, and then fires the
    // timer, at which the panel reads the bridge. ASSERT_TRUE leaves just this lambda when it
    // fails; the step that called it goes on.
    const auto publish = [&](win::Window& win) {
        service.emplace("ShellScaleOtherProcess.DISABLED_Publishes", std::vector<std::string>{});
        ASSERT_TRUE(service->published());
        EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
    };
    const auto expectShown = [](win::Window& win) {
        EXPECT_EQ(win.text(panel::kReading), "2.35 lb");
        EXPECT_EQ(win.text(panel::kModel), "Model KN R358");
        EXPECT_EQ(win.text(panel::kTitle), "Front desk");
        EXPECT_FALSE(win.hidden(panel::kTitle));
    };
    run.step([&](win::Window& win) {
        EXPECT_EQ(win.text(panel::kModel), "");
        // No scale, no title: its line does not stand empty in the panel.
        EXPECT_TRUE(win.hidden(panel::kTitle));
        publish(win);
    });
    run.step([&](win::Window& win) {
        EXPECT_FALSE(win.disabled(panel::kConfigure));
        EXPECT_FALSE(win.disabled(panel::kOpenScaleService));
        EXPECT_FALSE(win.disabled(panel::kZero));
        expectShown(win);
        EXPECT_EQ(win.fontColour(panel::kModel), 0xFF0000);
        EXPECT_EQ(win.choice(panel::kSelect), 1);
        service.reset();  // kill -9: the service clears nothing
        // The ended service could not sign off, so the panel has to find out for itself at this
        // timer round that the published values no longer belong to anyone.
        EXPECT_TRUE(win::HeadlessUi::fireTimer(win));
    });
    run.step([&](win::Window& win) {
        // What the panel shows belongs to the scale service that is there.
        EXPECT_EQ(win.text(panel::kReading), "N/A");
        EXPECT_EQ(win.text(panel::kStatus), "Scale is not connected");
        EXPECT_EQ(win.text(panel::kModel), "");
        EXPECT_TRUE(win.hidden(panel::kTitle));
        // A second service after the killed one: the panel must recover from "N/A" and show the
        // whole reading again, title line included.
        publish(win);
    });
    run.step([&](win::Window& win) {
        expectShown(win);
        win::user::closeBox(win);
    });
    EXPECT_EQ(run.run(w), win::Level::Benign);
}

TEST(ShellWindow, TheScalePanelShowsWhatTheScaleServicePublishes) {
    // Runs the test above in a child process and expects the exit code 0; a failed check in the
    // child makes the code another one.
    EXPECT_EQ(testkit::runSelf("ShellScalePanel.DISABLED_ShowsThePublishedReading"), 0);
}

TEST(ShellWindow, TheCalendarOpensFromItsButtonAndItsMenuItem) {
    // The button writes a debug line and the menu item writes none, hence the empty text in the
    // last row.
    struct Case {
        ShellId shell;
        std::string control;
        std::string debug;
    };
    const Case cases[] = {
        {ShellId::Concierge, "?BTNCALENDAR", "BtnPopUpCalendar pressed"},
        {ShellId::Almanac, "?BTNCALENDAR", "BtnPopUpCalendar pressed"},
        {ShellId::Almanac, "?FILEOPENCALENDAR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        CalculatorRun run;
        Workstation ws(false, false);
        ShellWindow w(shellConstants(c.shell), ws.start(0), run.context(), ws.services());
        // Set from within the calendar's own script. Without it, a shell that opened no calendar
        // at all could go unnoticed by the checks on its contents.
        bool calendar = false;
        run.step([&](win::Window& win) { EXPECT_TRUE(press(win, c.control)); });
        // Waits for a window captioned "Calendar" while the shell's steps go on in theirs. It
        // closes the calendar again, after which the shell's next step reads the debug line and
        // closes the shell.
        run.ui().then("Calendar", [&](win::Window& cal) {
            calendar = true;
            // The three-month view: the months before and after are shown beside today's.
            EXPECT_EQ(cal.text("?DisplayMonth"), "&Display 1 Month");
            EXPECT_TRUE(cal.shown("?PrevMonthParent"));
            EXPECT_TRUE(cal.shown("?NextMonthParent"));
            win::user::closeBox(cal);
        });
        run.step([&](win::Window& win) {
            EXPECT_EQ(win.text(control::kDebug), c.debug);
            win::user::closeBox(win);
        });
        EXPECT_EQ(run.run(w), win::Level::Benign);
        EXPECT_TRUE(calendar);
        EXPECT_TRUE(run.ui().problems().empty());
    }
}

// Part of the wake-up test, run in a process of its own: a program that sends two texts.
TEST(ShellTextOtherProcess, DISABLED_SendsTwoTexts) {
    // Signs on under a code of its own, 1005, and sends to 5, the class code Concierge gives the
    // identity library. The 1 expected from each call says that the text was taken for delivery.
    win::Window window;
    const common::WindowLink link(window);
    desktop::BridgePresence bridge;
    ASSERT_EQ(bridge.signOn(1005, link.handle(), 0), 0);
    ASSERT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(5, "ZeroScale 1"), 1);
    ASSERT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(5, "SetTopmost"), 1);
}

// In a process of its own, for the reason the scale panel's test gives.
TEST(ShellWakeUp, DISABLED_TakesOneSignalAtEachWakeUp) {
    CalculatorRun run;
    Workstation ws(false, false);
    ShellWindow w(concierge(), ws.start(0), run.context(), ws.services());
    run.step([&](win::Window& win) {
        // The child has ended before the wait begins, so both texts are already in the mailbox
        // when the shell handles its first wake-up.
        ASSERT_EQ(testkit::runSelf("ShellTextOtherProcess.DISABLED_SendsTwoTexts"), 0);
        // The bridge's wake-ups arrive through the window link while the steps wait.
        for (int i = 0; i < 200 && !win.hasEvents(); ++i) {
            // At most 200 rounds of 10 milliseconds, about two seconds; a wake-up that never comes
            // then fails the check below and does not hang the test.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(win.hasEvents());
    });
    run.step([&](win::Window& win) {
        // Asks the bridge for a further signal after the shell has had its turn. The 0 means none
        // is left: with one signal taken at each wake-up, two texts need two wake-ups, and a lost
        // one would leave "SetTopmost" behind.
        MSG1 left{};
        EXPECT_EQ(BRIDGE_GETNEXTSIGNAL(&left), 0) << "a text was left in the mailbox";
        // The journal was not emptied before, so it still has the start's "validate". Nothing else
        // may have joined it, which shows that the texts were taken but set nothing going outside
        // the window.
        EXPECT_EQ(ws.out.take(), Journal{"validate"});
        win::user::closeBox(win);
    });
    EXPECT_EQ(run.run(w), win::Level::Benign);
}

TEST(ShellWindow, TakesOneSignalAtEachWakeUpAndActsOnNoText) {
    EXPECT_EQ(testkit::runSelf("ShellWakeUp.DISABLED_TakesOneSignalAtEachWakeUp"), 0);
}

}  // namespace
}  // namespace qm::shells
