/*
 * Decides whether the user is due to hear of a newer version, shows the window, and stores when to
 * ask again. showNewVersionNotice checks the off switch, then whether a newer version is known,
 * then the reminder date. The wait period goes from the settings file through readReminder into
 * the window's entry, is taken back in Kill, and is written out with the next date once Run()
 * returns. The settings file is what carries the reminder from one notice to the next.
 */
#include "tether/src/version_notice.hpp"

#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::tether {
namespace {

constexpr std::string_view kSection = "VersionControl";

// A missing key reads as 0, and so does text that is not a number.
int32_t readNumber(const NoticeSettings& s, std::string_view key) {
    const std::string v =
        profile::QMINI_GET({.section = kSection, .key = key, .file = s.file}, "0");
    return static_cast<int32_t>(std::atol(v.c_str()));
}

void writeNumber(const NoticeSettings& s, std::string_view key, int32_t value) {
    profile::QMINI_PUT({.section = kSection, .key = key, .file = s.file}, std::to_string(value));
}

}  // namespace

Reminder readReminder(const NoticeSettings& settings) {
    Reminder r;
    // Without the key this is 0, which lies before today, so a first notice is due at once.
    r.againDate = readNumber(settings, "RemindMeAgainDate");
    r.waitDays = readNumber(settings, "RemindWaitPeriod");
    if (r.waitDays == 0) {
        r.waitDays = 1;
    }
    return r;
}

// The group and name are copied, but genLib is kept by reference and must outlive the window.
NewVersionScreen::NewVersionScreen(const GRPDOWNLOADEDVERSIONTYPE& newest,
                                   std::string applicationName, int32_t waitDays,
                                   const common::cGenLib& genLib)
    : newest_(newest), name_(std::move(applicationName)), waitDays_(waitDays), genLib_(genLib) {}

std::string NewVersionScreen::caption(const std::string& applicationName) {
    return "  A newer version of " + applicationName + " is available";
}

win::Level NewVersionScreen::Init() {
    using K = win::ControlKind;
    window().setCaption(caption(name_));
    window().add({
        {.kind = K::String,
         .label = "?STRCURRENTVERSION",
         .text = "You are running " + name_ + " Version " + newest_.THISVERSION.str(),
         .cell = {0, 0, 1, 3}},
        {.kind = K::String,
         .label = "?STRNEWVERSION",
         .text = "A newer Version " + newest_.LATESTVERSION.str() + " is now available",
         .cell = {1, 0, 1, 3}},
        {.kind = K::Text,
         .label = "?SEXPLANATION",
         .text = "You can open the " + name_ +
                 " Home Page and find out about this new version.\nFrom the Home Page you can "
                 "also download and install this new version.",
         .cell = {2, 0, 1, 3}},
        {.kind = K::Button, .label = "?BTNOPENHOMEPAGE", .text = "Open Home Page", .cell = {3, 0}},
        {.kind = K::Prompt, .text = "Do not remind me again for", .cell = {4, 0}},
        {.kind = K::Entry,
         .label = "?LREMINDWAITPERIOD",
         .cell = {4, 1},
         .picture = "@n3",
         .value = waitDays_},
        {.kind = K::Prompt, .text = "days", .cell = {4, 2}},
        {.kind = K::Button, .label = "?CLOSE", .text = "Close", .cell = {5, 2}},
    });
    setCloseControl("?CLOSE");
    Open();
    return win::Level::Benign;
}

win::Level NewVersionScreen::TakeAccepted() {
    // The base class handles the event first; the button's own action follows, and the base's
    // level is returned unchanged.
    const win::Level level = WindowManager::TakeAccepted();
    const std::string label = window().label(field());
    if (label == "?BTNOPENHOMEPAGE") {
        genLib_.OpenDocument(newest_.PRODUCTWEBPAGEURL.view(), "Open Home Page");
    }
    return level;
}

win::Level NewVersionScreen::Kill() {
    // The entry is read before the base class closes the window. If the window never opened,
    // waitDays_ keeps the value it was constructed with.
    if (opened()) {
        waitDays_ = window().value("?LREMINDWAITPERIOD").toLong();
    }
    return WindowManager::Kill();
}

bool showNewVersionNotice(const NoticeSettings& settings, const GRPDOWNLOADEDVERSIONTYPE& newest,
                          bool known, const std::string& applicationName,
                          const common::cGenLib& genLib) {
    if (readNumber(settings, "DisableVersionControl") != 0) {
        return false;
    }
    // Puts the key into the file even when no notice follows, so a file without it gains a visible
    // 0.
    writeNumber(settings, "DisableVersionControl", 0);
    if (!known || newest.ISSUPERSEDED == 0) {
        return false;
    }
    const Reminder reminder = readReminder(settings);
    // The reminder date itself is already due: a notice closed on April 1 with 1 day comes back on
    // April 2.
    if (rt::today() < reminder.againDate) {
        return false;
    }
    NewVersionScreen w(newest, applicationName, reminder.waitDays, genLib);
    w.Run();
    if (w.wasOpened()) {
        writeNumber(settings, "RemindWaitPeriod", w.waitDays());
        // Today is asked again after Run(), so the period counts from the day the window closed:
        // April 1 and 7 days store April 8.
        writeNumber(settings, "RemindMeAgainDate", rt::today() + w.waitDays());
    }
    return w.wasOpened();
}

}  // namespace qm::tether
