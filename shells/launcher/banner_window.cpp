/*
 * Shows a waiting banner while the launched program starts and turns it into a problem page when
 * that takes too long. Init() builds both pages, opens the window hidden and starts the interval
 * and the timer. Each timer event runs tick(), which moves the bar, shows the window after a delay
 * and posts kStartupProblem once the timeout has passed; that event leads to showProblem(). The
 * flags in the Launch object steer this: problemShown lets the change happen once, and
 * bannerStopped tells Kill() whether the runner has to be closed as well.
 */
#include "shells/launcher/banner_window.hpp"

#include "common/launch_settings.hpp"
#include "common/prod_locator.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::shells::launcher {

namespace {

using win::ControlKind;

constexpr std::string_view kProcedure = "BannerWindow";
constexpr win::Colour kProblemBackground = win::rgb(192, 192, 192);

std::string product(const LauncherSpec& spec) {
    return rt::clip(spec.productText);
}

}  // namespace

// A stored 0 counts as not set: the default is then written to the store as well as returned. Any
// other stored value is used as it stands, without a range check.
int32_t startupTimeout(int32_t programCode) {
    const common::cProdLocator locator;
    const auto code = static_cast<uint8_t>(programCode);
    const int32_t stored = locator.StartupTimeout(code);
    if (stored != 0) {
        return stored;
    }
    locator.SetStartupTimeout(code, kDefaultTimeout);
    return kDefaultTimeout;
}

BannerWindow::BannerWindow(Launch& launch, const win::WindowSettings& settings)
    : launch_(launch), settings_(settings) {}

win::Level BannerWindow::Init() {
    const std::string text = product(launch_.spec);
    window().setCaption(std::string(launch_.spec.productName));
    window().setModeless(true);
    // The handlers below find the controls by these labels, so a label changed here has to be
    // changed there too. ?STRELAPSEDTIME and ?STRAPPTIMEOUTMSG1 start without text; tick() and
    // showProblem() fill them.
    window().add({
        // The launcher turns the page itself, from waiting to the start-up problem.
        {.kind = ControlKind::Sheet, .label = "?MAINSHEET", .tabStrip = false},
        {.kind = ControlKind::Tab,
         .label = "?TAB1",
         .text = "Progress Tab",
         .parent = "?MAINSHEET"},
        {.kind = ControlKind::String,
         .label = "?STRDISPLAYWAITMSG",
         .text = "Please wait while " + text + " starts up",
         .parent = "?TAB1"},
        {.kind = ControlKind::Progress,
         .label = "?LOC:PROGRESSVAL",
         .parent = "?TAB1",
         .range = {.low = 1, .high = 100}},
        {.kind = ControlKind::String, .label = "?STRELAPSEDTIME", .parent = "?TAB1"},
        {.kind = ControlKind::Tab, .label = "?TAB2", .text = "Timeout Tab", .parent = "?MAINSHEET"},
        {.kind = ControlKind::String, .label = "?STRAPPTIMEOUTMSG1", .parent = "?TAB2"},
        {.kind = ControlKind::String,
         .label = "?STRAPPTIMEOUTMSG2",
         .text = "Use the buttons below to ask for online support or help:",
         .parent = "?TAB2"},
        {.kind = ControlKind::Button,
         .label = "?BTNCHECKFORUPDATES",
         .text = "Check for Updates",
         .parent = "?TAB2"},
        {.kind = ControlKind::Button,
         .label = "?BTNINSTANTONLINEANSWERS",
         .text = "Search Knowledge Base",
         .parent = "?TAB2"},
        {.kind = ControlKind::Button,
         .label = "?BTNSUBMITAQUESTIONONLINE",
         .text = "Submit a Question Online",
         .parent = "?TAB2"},
        {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .parent = "?TAB2"},
    });
    setCloseControl("?CLOSE");
    // Has to be set before the timer runs, because tick() compares the elapsed seconds with it.
    timeout_ = startupTimeout(launch_.spec.programCode);
    // Escape must not close the banner: the keys are taken as alerts and ignored.
    window().alert(win::Key{win::KeyCode::Escape});
    // Shift+Escape is a separate key and needs an alert of its own.
    window().alert(win::Key{win::KeyCode::Escape, win::Shift});
    // Hidden before it is opened, so a start that ends before kBannerDelay shows no banner at all;
    // tick() makes the window visible later.
    window().hideWindow();
    Open();
    interval_.Start();
    window().setTimer(kBannerTick);
    // Works as a pair with the Update in Kill(): both use the name kProcedure, and changing it in
    // one place alone would separate the saved window settings from the ones read.
    settings_.Fetch(kProcedure, window());
    return win::Level::Benign;
}

win::Level BannerWindow::Kill() {
    // Cleared on every way through here, whoever ended the banner, and before the runner is asked
    // to close.
    common::launch::writeWindow(launch_.spec.programCode, common::launch::kRunnerWindowKey, 0);
    // The user closed the banner, by the problem window's Close button or by the close box
    // while it waited: no sign-on can reach the hidden runner any more (its window is no
    // longer written), so the launcher ends instead of staying on unseen, where it would turn
    // every later launcher away.
    if (!launch_.bannerStopped && launch_.runner != nullptr) {
        launch_.runner->post(win::events::CloseWindow);
    }
    const win::Level level = WindowManager::Kill();
    // A banner that never got as far as opening leaves the stored window settings as they are.
    if (wasOpened()) {
        settings_.Update(kProcedure, window());
    }
    return level;
}

win::Level BannerWindow::TakeAccepted() {
    // Read before the base class handles the event, so the comparisons below use the accepted
    // control even if that handling moves the field.
    const win::ControlId f = field();
    const win::Level level = WindowManager::TakeAccepted();
    ShellLinks& links = launch_.services.links;
    if (f == window().id("?BTNCHECKFORUPDATES")) {
        links.openLatestVersion();
    } else if (f == window().id("?BTNINSTANTONLINEANSWERS")) {
        links.openKnowledgeBase();
    } else if (f == window().id("?BTNSUBMITAQUESTIONONLINE")) {
        links.openQuestionForm();
    }
    return level;
}

win::Level BannerWindow::TakeWindowEvent() {
    const win::Level level = WindowManager::TakeWindowEvent();
    switch (eventCode()) {
        case win::events::OpenWindow:
            progress_ = 1;
            window().setValue("?LOC:PROGRESSVAL", progress_);
            // Selects a control on ?TAB1, so the sheet begins on the waiting page.
            window().select("?LOC:PROGRESSVAL");
            break;
        case win::events::Timer:
            tick();
            break;
        case kStartupProblem:
            showProblem();
            break;
        default:
            break;
    }
    return level;
}

void BannerWindow::tick() {
    // Runs from 1 to 100 and begins again: 99 gives 100, and 100 gives 1. The bar shows that the
    // launcher is still waiting, not how far the start has come.
    progress_ = progress_ >= 100 ? 1 : progress_ + 1;
    window().setValue("?LOC:PROGRESSVAL", progress_);
    interval_.Take();
    window().setText("?STRELAPSEDTIME", std::to_string(interval_.Seconds()) + " Seconds");
    // The limit itself still waits: with a timeout of 60, a reading of 60 posts nothing and 61
    // does. The event is posted, not handled here, so another tick may post it again before
    // showProblem() has set the flag.
    if (interval_.Seconds() > timeout_ && !launch_.problemShown) {
        post(kStartupProblem);
    }
    // This limit is compared in ticks, the timeout above in seconds. The test for a hidden window
    // keeps later ticks from showing it again.
    if (interval_.Ticks() >= kBannerDelay && window().windowHidden()) {
        window().showWindow();
    }
}

void BannerWindow::showProblem() {
    // Drops repeated kStartupProblem events, so the caption, the texts and the user's selection
    // are not set a second time.
    if (launch_.problemShown) {
        return;
    }
    launch_.problemShown = true;
    const std::string text = product(launch_.spec);
    const std::string label = "v" + versionText(launch_.spec.version, launch_.spec.buildNumber);
    window().setWindowIcon("~Quillmark.Ico");
    window().setCaption("  Startup Problem for " + text + " " + label);
    // Needed even though tick() shows the window too, since a short timeout can pass before
    // kBannerDelay does.
    window().showWindow();
    window().setText("?STRAPPTIMEOUTMSG1", "Program " + text + " failed to start up.");
    window().setWindowBackground(kProblemBackground);
    // Selecting a control on ?TAB2 brings the problem page to the front; the sheet has no tab
    // strip with which the user could turn it.
    window().select("?CLOSE");
}

}  // namespace qm::shells::launcher
