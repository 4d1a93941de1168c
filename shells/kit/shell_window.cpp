/*
 * Runs a shell's main window from sign-on to close. Init builds the controls from the layout
 * table, signs on to the bridge, starts the identity library and settles the customer information
 * before it opens the window, which stays hidden until the open event reaches opened(). After
 * that, an accepted control goes to the scale panel first and then, through its table row, to
 * act() and support(), which hand the work to the launcher, the links or the identity. The timer
 * drives the statistics period and, once panelReady_ is set, the panel.
 */
#include "shells/kit/shell_window.hpp"

#include <cstring>
#include <stdexcept>

#include "common/calendar.hpp"
#include "common/gen_lib.hpp"
#include "common/win_api.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/text.hpp"
#include "shells/kit/link_identity.hpp"
#include "switchboard/switchboard.h"

namespace qm::shells {

namespace {

// In hundredths of a second: 33 is the 330 ms beat on which the panel is refreshed.
constexpr int kTimerHundredths = 33;
constexpr win::Colour kBlue = 0xFF0000;
constexpr win::Colour kBlack = 0x000000;
constexpr const char* kIcon = "~Quillmark.Ico";

std::string programFolderOf(const ShellServices& s) {
    return s.programFolder.empty() ? common::cGenLib().AppExecDir(0) : s.programFolder;
}

// A control's caption as the user reads it: without its Alt-letter marks ("US&PS Website" is
// "USPS Website", "&&" an ampersand) and the blanks around it.
std::string plainCaption(std::string_view text) {
    // An ampersand is dropped and the character after it is taken as it stands, so in "&&" the
    // second one survives. A lone ampersand at the very end has nothing to mark and is kept.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return rt::clip(rt::left(plain));
}

// Overwrites the raw bytes, so G must be a plain record without members that own memory.
template <class G>
void clearGroup(G& g) {
    std::memset(static_cast<void*>(&g), 0, sizeof g);
}

}  // namespace

// Members are initialised in the order the class declares them, so start_ and services_ are ready
// for those that read them; the parameters have been moved from by then. link_ comes after panel_,
// so the panel must not call focusBack() while it is being constructed.
ShellWindow::ShellWindow(const ShellConstants& shell, ShellStart start, program::Context& context,
                         ShellServices services)
    : shell_(shell),
      start_(std::move(start)),
      context_(context),
      services_(std::move(services)),
      statistics_(shell, start_.dataFolder),
      launcher_(shell, start_.edition.code, programFolderOf(services_),
                WebPages(profile::joinPath(context_.settingsFolder(), kCoreSettingsFile)),
                services_.starter),
      panel_(
          window(), services_.scaleBridge, [this] { focusBack(); }, services_.startScaleService),
      link_(window()) {
    // The viewer has no default in ShellServices, so code that makes the window directly must
    // supply one; shellProgram fills in the identity and the viewer itself.
    if (!services_.identity || !services_.starter || !services_.viewer) {
        throw std::invalid_argument("a shell's window needs its identity, starter and viewer");
    }
    // A shell whose edition does not change the scale passes 0, the code of the standard edition,
    // whatever edition is installed.
    panel_.client().Init(start_.ownIni, shell.programCode,
                         shell.editionCustomizesScale ? start_.edition.code : 0);
}

// The handle names pig_ by its address, so it is released here, while the members still exist.
ShellWindow::~ShellWindow() {
    rt::releaseQueue(pigHandle_);
}

void ShellWindow::build() {
    window().setCaption(std::string(shell_.title));
    window().add(ScalePanel::rows());
    for (const Entry& e : shellLayout(shell_)) {
        window().add(e.control);
    }
    window().setTimer(kTimerHundredths);
}

// Code 0 is the standard edition: it hides and disables the special rows, and any other code shows
// and enables them. The maker's site button is recaptioned only if the edition has a row and this
// shell's table has that control.
void ShellWindow::showEdition() {
    const bool special = start_.edition.code != 0;
    for (const Entry& e : shellLayout(shell_)) {
        if (e.specialEditionOnly) {
            window().setHidden(e.control.label, !special);
            window().setDisabled(e.control.label, !special);
        }
    }
    if (const EditionRow* row = editionRow(shell_, start_.edition.code);
        row != nullptr && window().exists(control::kScaleMakerSite)) {
        window().setText(control::kScaleMakerSite, std::string(row->siteCaption));
    }
}

// Fills the two records that tell the identity library which program is calling. asg_ does not
// contain pig_ but refers to it by queue handle and size, so pig_ must stay in place as long as
// the handle is registered.
void ShellWindow::fillIdentity() {
    clearGroup(pig_);
    pig_.PROGNAME = editionTitle(shell_, start_.edition);
    pig_.PROGVERSION = versionText(shell_);
    pig_.PROGBUILDNO = shell_.buildNumber;
    pig_.PROGBUILDDATE = buildDate(shell_);
    clearGroup(asg_);
    asg_.VERSIONNO = ASG::kVersion;
    asg_.GROUPSIZE = ASG::kSize;
    asg_.PROGIDTOKEN.clear();
    asg_.PROGRAMCLASSNUMBER = static_cast<int16_t>(shell_.programCode);
    std::memset(asg_.RESERVED1, ' ', sizeof asg_.RESERVED1);
    // Registered once: a later call refills the same pig_, and the handle goes on naming it.
    if (pigHandle_ == 0) {
        pigHandle_ = rt::registerQueue(&pig_);
    }
    asg_.PROGGRPREF = pigHandle_;
    asg_.PROGGRPSIZE = PIG::kSize;
    std::memset(asg_.RESERVED5, ' ', sizeof asg_.RESERVED5);
}

// The order matters: the controls exist before their settings are fetched, the sign-on comes
// before any identity work so that a second copy leaves early, and pig_ is filled before the links
// and the library take it. Every Cancel return leaves before Open().
win::Level ShellWindow::Init() {
    context_.error().SetProcedureName(control::kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    build();
    setCloseControl(control::kClose);
    window().hideWindow();
    if (bridge_.signOn(shell_.programCode, link_.handle(), kShellSignOnBits) != 0) {
        return win::Level::Cancel;  // another copy runs: the bridge brought it forward
    }
    fillIdentity();
    // The support sites and customer details are passed as functions, so they can be read when
    // needed, after the library has started. The starter and viewer go in by reference; services_
    // keeps them alive, and as it is declared before links_ it is destroyed after it.
    links_.emplace(
        shellLinkIdentity(shell_, pig_, start_.dataFolder, programFolderOf(services_)),
        [file = profile::joinPath(context_.settingsFolder(), kCoreSettingsFile)] {
            return readSupportSites(file);
        },
        *services_.starter, *services_.viewer,
        [identity = services_.identity] { return identity->customerDetails(); });
    bool fatal = false;
    const bool customerInfoReadable = services_.identity->initialize(asg_, fatal);
    if (fatal) {
        rt::message(
            "Fatal Error: Cannot locate Cabinet Directory\r\n\r\nPlease contact Quillmark "
            "Tech Support\r\nat " +
                start_.supportTelephone + " email " + start_.supportEmail,
            "Program Cannot Start", static_cast<rt::Buttons>(rt::Button::Ok),
            rt::Icon::Information);
        return win::Level::Cancel;
    }
    window().setWindowIcon(kIcon);
    // Holds the timer off the panel until opened() has shown the window.
    panelReady_ = false;
    window().setText(control::kDebug, "");
    showEdition();
    panel_.start();
    context_.settings().Fetch(control::kProcedure, window());
    // Settled before the window's widgets are made: at a first start the customer window comes
    // up without waiting for them, and the shell opens hidden once it has closed.
    customerPresent_ = (customerInfoReadable && services_.identity->validateCustomerInfo()) ||
                       services_.identity->customerInfoWindow();
    // customerPresent_ must be settled by now, because opened() decides by it whether to show the
    // window or close it.
    Open();
    return win::Level::Benign;
}

// Settings are written back only if the window was opened, so a start cancelled in Init does not
// replace the saved ones with those of a window nobody used.
win::Level ShellWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        context_.settings().Update(control::kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

void ShellWindow::opened() {
    highlightTab();
    if (!customerPresent_) {
        // Where the library refused the file or its shelf, its box has told the user why and
        // what to do: a second box would only make him answer twice.
        if (!services_.identity->customerInfoRefused()) {
            rt::message("This application will now terminate.", "USER INFORMATION MISSING",
                        static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
        }
        // Posted rather than done at once, so the open event that is being handled finishes first.
        post(win::events::CloseWindow);
        return;
    }
    window().showWindow();
    window().select(shell_.firstButton);
    panelReady_ = true;
    panel_.refresh();
    panel_.client().ResetSelection();
}

// Moves the bold blue marking to the chosen tab. The marked tab also carries one trailing blank,
// which the next call clips off again: "Tools" becomes "Tools " and then "Tools", so captions do
// not grow with each change. If the same tab is still chosen, it is unmarked and marked anew with
// the same result.
void ShellWindow::highlightTab() {
    if (highlighted_ != win::kNoControl) {
        window().setFontWeight(highlighted_, win::kWeightRegular);
        window().setFontColour(highlighted_, kBlack);
        window().setText(highlighted_, rt::clip(window().text(highlighted_)));
    }
    highlighted_ = window().chosen(control::kSheet);
    if (highlighted_ != win::kNoControl) {
        window().setFontWeight(highlighted_, win::kWeightBold);
        window().setFontColour(highlighted_, kBlue);
        window().setText(highlighted_, window().text(highlighted_) + " ");
    }
}

// The scale service that the bridge started at the sign-on may have taken the keyboard when its
// window came up; once the shell sees it running, the keyboard comes back to the shell. A shell
// still hidden (its customer information not yet settled) stays hidden.
void ShellWindow::focusBack() {
    common::cWinAPI().SetWindowFocus(link_.handle());
    if (!window().windowHidden()) {
        window().bringToFront();
    }
}

void ShellWindow::takeSignal() {
    // A waiting text names no command a shell acts on; close, show and placement signals
    // the bridge carries out itself.
    MSG1 signal{};
    BRIDGE_GETNEXTSIGNAL(&signal);
}

// Wake-ups and timer ticks are handled before the base class sees the event, but opened() runs
// after it, so that the base class has done its own part of the opening first. The statistics
// period is checked on every tick, even while the window is still hidden.
win::Level ShellWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case desktop::kBridgeWakeUp:
            takeSignal();
            break;
        case win::events::Timer:
            statistics_.checkPeriod();
            if (panelReady_) {
                panel_.refresh();
            }
            break;
        default:
            break;
    }
    const win::Level l = WindowManager::TakeWindowEvent();
    if (eventCode() == win::events::OpenWindow) {
        opened();
    }
    return l;
}

win::Level ShellWindow::TakeNewSelection() {
    const win::Level l = WindowManager::TakeNewSelection();
    if (field() == window().id(control::kSheet)) {
        highlightTab();
    }
    return l;
}

// Returns the first row whose label belongs to the control, or null for a control outside the
// table. Rows without a label cannot be found here, so an action on such a row would not run.
const Entry* ShellWindow::entryFor(win::ControlId control) const {
    for (const Entry& e : shellLayout(shell_)) {
        if (window().id(e.control.label) == control && !e.control.label.empty()) {
            return &e;
        }
    }
    return nullptr;
}

win::Level ShellWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    // The panel's own controls are not in the layout table, so the panel is asked first; what it
    // takes is neither counted nor looked up.
    if (panel_.accepted(field())) {
        return l;
    }
    if (const Entry* e = entryFor(field()); e != nullptr) {
        // Counted before the action runs, so the press is recorded whether or not the tool then
        // starts.
        if (!e->stats.empty()) {
            statistics_.count(e->stats);
            window().setText(control::kDebug, std::string(e->stats) + " pressed");
        }
        act(*e);
    }
    return l;
}

void ShellWindow::act(const Entry& entry) {
    const Action& a = entry.action;
    // Read from the window and not from the table, because showEdition() may have given the
    // control another caption.
    const std::string caption = plainCaption(window().text(entry.control.label));
    switch (a.act) {
        case Act::Tool:
            launcher_.suiteTool(a.program);
            break;
        case Act::Maker:
            launcher_.makerProduct(a.product, a.page, caption);
            break;
        case Act::Orrinda:
            launcher_.orrinda(caption);
            break;
        case Act::Partner:
            launcher_.partnerTool(a.partner, caption);
            break;
        case Act::Page:
            launcher_.page(a.page, caption);
            break;
        case Act::ScaleService:
            panel_.openScaleService();
            break;
        case Act::Calendar:
            // On today's date, with the months before and after beside it.
            common::CalendarPop(common::CalendarPop::Build::Shell).Popup({}, rt::today(), 0, 1, 1);
            break;
        case Act::Exit:
            // Takes the same way out as a press of the close control that Init named, instead of
            // closing the window from here.
            post(win::events::Accepted, control::kClose);
            break;
        case Act::CustomerInfo:
            // The result is not needed: customerPresent_ matters only at opening, so leaving this
            // window without an entry does not end the shell.
            services_.identity->customerInfoWindow();
            break;
        case Act::About:
            services_.identity->aboutBox();
            break;
        default:
            support(a);
            break;
    }
}

// Takes the actions that act() does not handle itself; Act::None ends here and does nothing.
// links_ is empty until Init has filled it, so this must not be reached earlier.
void ShellWindow::support(const Action& a) {
    switch (a.act) {
        case Act::RemoteSupport:
            links_->openRemoteSupport();
            break;
        case Act::LatestVersion:
            links_->openLatestVersion();
            break;
        case Act::Reference:
            links_->openReference(a.document);
            break;
        case Act::UsersGuide:
            links_->openUserGuide();
            break;
        default:
            break;
    }
}

}  // namespace qm::shells
