#include "calculators/sectordesk/sectordesk_window.hpp"

#include <algorithm>
#include <cctype>

#include "common/calendar.hpp"
#include "kit/desktop/private_settings.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/text.hpp"
#include "switchboard/switchboard.h"

namespace qm::calculators {

namespace {

using win::ControlKind;
using namespace sectordesk;

constexpr win::Colour kGreen = 0x008000;
constexpr win::Colour kBlue = 0xFF0000;
constexpr win::Colour kRed = 0x0000FF;
constexpr win::Colour kBlack = 0x000000;
constexpr size_t kZipWidth = 5;
// A ZIP Code entry holds five characters, as the ZIP Code it stands for: a longer text typed
// or pasted would be shown whole and computed cut.
constexpr const char* kZipPicture = "@s5";
constexpr const char* kCallerName = "SectorDesk";

int32_t militaryChange() {
    return rt::date(1, 27, 2019);
}

std::vector<win::ControlDef> layoutRows() {
    const win::Font bold{.points = 11, .weight = win::kWeightBold};
    // The entries keep their width whatever the chart buttons beside them say: an illegal ZIP
    // Code's shorter caption left the room to them.
    const win::Rect entry{.width = 63};
    return {
        {.kind = ControlKind::Prompt,
         .text = "Enter the '&From' 5-digit ZIP Code:",
         .cell = {0, 0}},
        {.kind = ControlKind::Entry,
         .label = kFromZip,
         .at = entry,
         .cell = {0, 1},
         .picture = kZipPicture,
         .immediate = true},
        {.kind = ControlKind::Button, .label = kFromChart, .cell = {0, 2}},
        {.kind = ControlKind::String, .label = kFromCity, .cell = {1, 0, 1, 3}},
        {.kind = ControlKind::Prompt, .text = "Enter the '&To' 5-digit ZIP Code:", .cell = {2, 0}},
        {.kind = ControlKind::Entry,
         .label = kToZip,
         .at = entry,
         .cell = {2, 1},
         .picture = kZipPicture,
         .immediate = true},
        {.kind = ControlKind::Button, .label = kToChart, .cell = {2, 2}},
        {.kind = ControlKind::String, .label = kToCity, .cell = {3, 0, 1, 3}},
        {.kind = ControlKind::Prompt, .text = "&Mailing date:", .cell = {4, 0}},
        {.kind = ControlKind::Entry,
         .label = kMailingDate,
         .at = entry,
         .cell = {4, 1},
         .picture = "@d1"},
        {.kind = ControlKind::Button, .label = kCalendar, .text = "...", .cell = {4, 2}},
        {.kind = ControlKind::String, .label = kDateText, .cell = {5, 0, 1, 3}},
        {.kind = ControlKind::Check,
         .label = kForcePm,
         .text = "Force &PM/FCPS",
         .cell = {6, 0, 1, 3}},
        // Hidden while a ZIP Code is illegal, it keeps its room: the failure under it and
        // Close stay where the user last saw them.
        {.kind = ControlKind::String,
         .label = kResult,
         .cell = {7, 0, 1, 3},
         .font = bold,
         .reserved = true},
        {.kind = ControlKind::String, .label = kLegend, .cell = {8, 0, 1, 3}},
        // A failure and what to do about it wrap within two lines of their own: a long one
        // neither widens the window nor moves what stands under it.
        {.kind = ControlKind::Text,
         .label = kError,
         .at = {.width = 280, .height = 17},
         .cell = {9, 0, 1, 3},
         .font = {.colour = kRed}},
        {.kind = ControlKind::Prompt, .label = kMatrixDate, .cell = {10, 0, 1, 3}},
        {.kind = ControlKind::Button, .label = kClose, .text = "&Close", .cell = {11, 2}},
    };
}

// The legend of a matrix indicator; the military texts name First-Class Package Service from
// 27 January 2019 on.
struct Legend {
    int indicator;
    const char* before;
    const char* from;
};
constexpr Legend kLegends[] = {
    {1, "[*] NDC Discount Eligible", "[*] NDC Discount Eligible"},
    {2, "[e] Exception", "[e] Exception"},
    {3, "[B] NDC Disc. Eligible and Exception", "[B] NDC Disc. Eligible and Exception"},
    {4, "[1] If PM to Military zone - change zone",
     "[1] If PM/FCPS to Military zone - change zone"},
    {5, "[A] PM to Military - change zone or Exception",
     "[A] PM/FCPS to Military - change zone or Exception"},
};

bool numeric(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string sectordesk::matrixLegend(int indicator, int32_t mailingDate) {
    for (const Legend& l : kLegends) {
        if (l.indicator == indicator) {
            return mailingDate < militaryChange() ? l.before : l.from;
        }
    }
    return {};
}

SectorDeskWindow::SectorDeskWindow(program::Context& context, ZoneCalls& zones, Calendar calendar)
    : context_(context),
      zones_(zones),
      // On the mailing date, which a cancelled calendar gives back.
      calendar_(calendar ? std::move(calendar) : Calendar([this] {
          return common::CalendarPop().Popup({}, mailingDate_, 0, 1, 0);
      })),
      settingsFile_(desktop::privateSettingsFile(context.settingsFolder(), kSettingsFile)),
      settings_(settingsFile_),
      defaultOrigin_(rt::clip(profile::QMINI_GET(
          {.section = "SectorDesk", .key = "DefaultOriginZip", .file = settingsFile_},
          kDefaultOrigin))),
      query_(zones),
      link_(window()),
      dates_(rt::date(1, 1, 2020), rt::kLastDate) {}

void SectorDeskWindow::build() {
    window().add(layoutRows());
    setCloseControl(kClose);
}

win::Level SectorDeskWindow::Init() {
    context_.error().SetProcedureName(kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    build();
    win::Window& w = window();
    mailingDate_ = rt::today();
    w.setValue(kMailingDate, mailingDate_);
    post(win::events::Accepted, kMailingDate);
    w.setText(kMatrixDate, "");
    const int32_t today = rt::today();
    int32_t published = 0;
    for (const int32_t ahead : {90, 30, 0}) {
        if (published == 0) {
            published = zones_.publicationDate(today + ahead);
        }
    }
    // No publication for today: the zone data file is not there to say which ZIP Codes exist.
    zoneData_ = published != 0;
    w.setValue(kFromZip, defaultOrigin_);
    w.setValue(kToZip, "99999");
    checkZip(from_, true);
    checkZip(to_, false);
    w.select(kFromZip);
    if (bridge_.signOn(kProgramCode, link_.handle(), 2) != 0) {
        return win::Level::Cancel;
    }
    w.setCaption("QMK SectorDesk (" +
                 desktop::pictureDate(published != 0 ? published : today, "@D10-") + ")");
    Open();
    settings_.Fetch(kProcedure, w);
    // No latest day: a bound past the last day a date can be written as names none, so a
    // refusal says only that the date is too early.
    w.setRange(kMailingDate, {.low = static_cast<double>(dates_.earliest()),
                              .high = static_cast<double>(rt::kLastDate + 1)});
    return win::Level::Benign;
}

// The bridge's wake-up: the bridge carries out a show request itself when its signal is
// taken; the calculator asks for nothing else.
win::Level SectorDeskWindow::TakeWindowEvent() {
    if (eventCode() == desktop::kBridgeWakeUp) {
        MSG1 m{};
        BRIDGE_GETNEXTSIGNAL(&m);
    }
    return WindowManager::TakeWindowEvent();
}

win::Level SectorDeskWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        settings_.Update(kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

std::string SectorDeskWindow::zipOf(const Side& side) {
    return rt::clip(window().value(side.field).text());
}

void SectorDeskWindow::checkZip(Side& side, bool isFrom) {
    win::Window& w = window();
    std::string zip = zipOf(side);
    if (numeric(zip) && zip.size() < kZipWidth) {
        zip = std::string(kZipWidth - zip.size(), '0') + zip;
        w.setValue(side.field, zip);
    }
    query_.Reset();
    query_.SetEffectiveDate(mailingDate_);
    query_.SetFromZip(isFrom ? zip : defaultOrigin_);
    query_.SetToZip(zip);
    query_.Compute();
    w.setText(kError, query_.GetFailureExplained());
    side.legal =
        zoneData_ && (isFrom ? query_.GetHaveLegalFromZip() : query_.GetHaveLegalToZip()) != 0;
    if (side.legal) {
        w.setText(side.city, rt::clip(isFrom ? query_.GetFromScfName() : query_.GetToScfName()));
        w.setFontColour(side.city, kGreen);
        w.setText(side.chart, "Show/Print Zone Chart for ZIP " + zip.substr(0, 3));
        w.setFontColour(side.chart, kBlue);
        w.enable(side.chart);
    } else {
        // Without zone data no ZIP Code is legal: the error line names the file instead.
        w.setText(side.city,
                  zoneData_ ? "*** " + zip + " IS NOT A LEGAL ZIP ***" : "*** NO ZONE DATA ***");
        w.setFontColour(side.city, kRed);
        w.setText(side.chart, zoneData_ ? zip + " is not a legal ZIP" : "No zone chart");
        w.setFontColour(side.chart, kBlack);
        w.disable(side.chart);
    }
    computeZone();
    showPublication();
}

void SectorDeskWindow::computeZone() {
    win::Window& w = window();
    w.setText(kError, "");
    if (from_.legal && to_.legal) {
        query_.Reset();
        query_.SetEffectiveDate(mailingDate_);
        query_.SetFromZip(zipOf(from_));
        query_.SetToZip(zipOf(to_));
        query_.SetUspsExceptionFlag(w.value(kForcePm).toLong() != 0 ? 1 : 0);
        if (query_.Compute() != 0) {
            const int16_t zone = query_.GetZone();
            w.setText(kResult, zone == 0 ? "The Calculated Zone is: Local"
                                         : "The Calculated Zone is: " + std::to_string(zone));
            w.unhide(kResult);
            const std::string text =
                matrixLegend(std::atoi(query_.GetExceptionIndicator().c_str()), mailingDate_);
            w.setText(kLegend, text);
            w.setHidden(kLegend, text.empty());
            return;
        }
    }
    // No zone to show: a zone of an earlier computation would be a wrong answer.
    w.setText(kError, query_.GetFailureExplained());
    w.hide(kResult);
    w.hide(kLegend);
}

void SectorDeskWindow::showPublication() {
    const int32_t published = zones_.publicationDate(mailingDate_);
    window().setText(kMatrixDate, published == 0 ? std::string()
                                                 : "Zone Matrix Publication Date = " +
                                                       desktop::writtenDate(published));
}

void SectorDeskWindow::dateRoutine() {
    window().setText(kForcePm, mailingDate_ < militaryChange() ? "Force PM" : "Force PM/FCPS");
    window().setText(kDateText, "Mailing date: " + desktop::writtenDate(mailingDate_));
    computeZone();
    showPublication();
}

// A date that is not taken leaves the zone of the date in force on screen: the error line
// says why, and for which date the zone shown stands.
void SectorDeskWindow::dateNotTaken(const std::string& why) {
    window().setText(kError,
                     why + " The zone shown is for " + desktop::writtenDate(mailingDate_) + ".");
}

void SectorDeskWindow::takeDate(int32_t date) {
    if (date == 0) {
        return;  // the calendar closed without an answer
    }
    if (!dates_.accepts(date)) {
        window().setValue(kMailingDate, mailingDate_);
        dateNotTaken(dates_.refusal(date));
        return;
    }
    mailingDate_ = date;
    window().setValue(kMailingDate, date);
    post(win::events::Accepted, kFromZip);
    post(win::events::Accepted, kToZip);
    dateRoutine();
}

void SectorDeskWindow::typed(Side& side, bool isFrom) {
    const std::string zip = zipOf(side);
    if (zip.size() == kZipWidth) {
        checkZip(side, isFrom);
    } else if (zip.size() < kZipWidth) {
        window().setText(side.city, "");
        window().hide(kResult);
        window().hide(kLegend);
    }
}

void SectorDeskWindow::showChart(const Side& side) {
    zones_.showZoneChart(mailingDate_, kCallerName, std::atoi(zipOf(side).c_str()));
}

win::Level SectorDeskWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    const win::ControlId f = field();
    const win::Window& w = window();
    if (f == w.id(kFromZip)) {
        checkZip(from_, true);
    } else if (f == w.id(kToZip)) {
        checkZip(to_, false);
    } else if (f == w.id(kFromChart)) {
        showChart(from_);
    } else if (f == w.id(kToChart)) {
        showChart(to_);
    } else if (f == w.id(kCalendar)) {
        takeDate(calendar_());
    } else if (f == w.id(kMailingDate)) {
        takeDate(w.value(kMailingDate).toLong());
    } else if (f == w.id(kForcePm)) {
        computeZone();
    }
    return l;
}

// A typed mailing date that does not read, or lies before the earliest day, stays in the field
// for correction; the window says so in its error line, as it shows every failure, not in a
// box.
win::Level SectorDeskWindow::TakeRefused() {
    if (field() != window().id(kMailingDate)) {
        return WindowManager::TakeRefused();
    }
    dateNotTaken(window().refusal(kMailingDate));
    return win::Level::Benign;
}

win::Level SectorDeskWindow::TakeNewSelection() {
    const win::Level l = WindowManager::TakeNewSelection();
    const win::ControlId f = field();
    if (f == window().id(kFromZip)) {
        typed(from_, true);
    } else if (f == window().id(kToZip)) {
        typed(to_, false);
    } else if (f == window().id(kMailingDate)) {
        takeDate(window().value(kMailingDate).toLong());
    }
    return l;
}

}  // namespace qm::calculators
