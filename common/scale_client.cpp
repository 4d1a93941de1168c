/*
 * Turns a scale slot's published reading into coloured window text, passes commands to the scale
 * service and converts weights. A poll refreshes the program's copy of the scale area; StatusText
 * then takes the selected slot from that copy, and showStatus puts the result on the window.
 * Requests the service could not take are held in the object and repeated by later polls.
 * CheckScaleService relies on the running flag of the last poll, so a poll has to come first.
 */
#include "common/scale_client.hpp"

#include <cmath>
#include <cstring>
#include <thread>

#include "platform/profile/profile.hpp"
#include "platform/window/window.hpp"

namespace qm::common {

namespace {

constexpr LONG kRed = 0x0000FF;
constexpr LONG kGreen = 0x00FF00;
constexpr LONG kGrey = 0x808080;
constexpr LONG kLightGrey = 0xC0C0C0;
constexpr LONG kBlack = 0;
constexpr LONG kShowInFront = 204;

// What the window shows for each reading code that holds no weight (weights are formatted).
struct ReadingText {
    BYTE readingCode;
    BYTE errorCode;
    std::string_view display;
    std::string_view status;
};
constexpr ReadingText kReadingTexts[] = {
    // Set up in the scale service, but its port is not open: words, never an empty box.
    {scale::reading::kNone, read_error::kNoReading, "Unconnected ",
     "Scale is not connected. Use Connect in WeighStation."},
    {scale::reading::kNoResponse, read_error::kNoReading, "No Response ", "Cannot read the scale."},
    {scale::reading::kIncorrectResponse, read_error::kNoReading, "Incorrect Response ",
     "Does not respond as expected."},
    {scale::reading::kUnderZero, read_error::kUnderWeight, "Under Wt ",
     "Negative scale reading. Zero the scale."},
    {scale::reading::kOverCapacity, read_error::kOverWeight, "Over Wt ",
     "Weight too heavy for this scale."},
    {scale::reading::kHardwareError, read_error::kNoReading, "Hardware Error ",
     "Scale reports hardware problem."},
    {scale::reading::kPowerOff, read_error::kNoReading, "Power OFF ", "USB scale is powered OFF."},
};

void yieldOnce() {
    std::this_thread::yield();
}

}  // namespace

cScaleClient::cScaleClient(std::shared_ptr<ScaleBridge> bridge) : bridge_(std::move(bridge)) {}

void cScaleClient::Init(std::string_view settingsFile, LONG programCode, BYTE customization) {
    M_PRIVATEINIPATH = rt::clipView(settingsFile);
    M_MYAPPCODENO = programCode;
    M_CUSTOMIZATIONCODE = customization;
}

std::string cScaleClient::PollScaleService() {
    const bool available = bridge_->download();
    if (available) {
        const BYTE n = bridge_->firstScale();
        // Adoption needs both the start-up request and a scale number still at 0, so a scale
        // already chosen is not replaced.
        if (n != 0 && M_HAVENOPRIMSCLNUMATSTARTUP != 0 && M_PRIMARYSCALENUMBER == 0) {
            M_PRIMARYSCALENUMBER = n;
            UsePrimaryScale();
        }
    }
    M_STEELYARDISRUNNING = available ? 1 : 0;
    if (available) {
        sendHeld();
    }
    return {};
}

BYTE cScaleClient::CheckScaleService(BYTE& firstSeen) {
    firstSeen = 0;
    // M_STEELYARDWASRECOGNIZED acts as a latch that no method here clears, so a service that stops
    // and comes back does not reset the selection again.
    if (M_STEELYARDISRUNNING != 0 && M_STEELYARDWASRECOGNIZED == 0) {
        M_STEELYARDWASRECOGNIZED = 1;
        ResetSelection();
        firstSeen = 1;
    }
    return M_STEELYARDISRUNNING;
}

void cScaleClient::RefreshReading() {
    // Clearing also sets ISCONNECTEDSCALE to 0, so StatusText reports an empty slot as not
    // connected instead of repeating an old weight.
    if (!bridge_->reading(M_PRIMARYSCALENUMBER, M_GRP_WEIGHTREADING)) {
        clearScaleReading(M_GRP_WEIGHTREADING);
    }
}

BYTE cScaleClient::StatusText(GSR& group) {
    // The zero bytes set the numbers, the colours and an error code of kWeight; the two texts must
    // then be cleared separately, because a blank text is not zero bytes.
    std::memset(static_cast<void*>(&group), 0, sizeof group);
    group.DISPLAYVARIABLE.clear();
    group.STATUSMESSAGE.clear();
    RefreshReading();
    statusLine_.clear();
    const SCALEREADING& r = M_GRP_WEIGHTREADING;
    // Decided before the reading code is looked at: code 0 on a connected slot has its own row in
    // the table, with different words.
    if (r.ISCONNECTEDSCALE == 0) {
        group.SCALEREADERRCODE = read_error::kNoReading;
        group.DISPLAYVARIABLE = "N/A  ";
        group.DISPLAYVARTEXTCOLOR = kGrey;
        group.DISPLAYVARBACKGRDCOLOR = kLightGrey;
        group.STATUSMESSAGE = "Scale is not connected";
        group.STATUSMSGTEXTCOLOR = kGrey;
        return 0;
    }
    // SCALEREADERRCODE keeps the 0 from the clearing above, which is kWeight, so it needs no
    // assignment here.
    if (scale::holdsWeight(r)) {
        group.DISPLAYVARIABLE = FormatWeight(r.POUNDSPARTREADING.view(), r.OUNCESPARTREADING.view(),
                                             r.WEIGHTFORMATCODE);
        group.DISPLAYVARTEXTCOLOR = kGreen;
        group.DISPLAYVARBACKGRDCOLOR = kBlack;
        group.STATUSMSGTEXTCOLOR = kRed;
        group.WEIGHTINPOUNDS = r.CONVERTEDDECIMALPOUNDS;
        return 1;
    }
    // Each code has at most one row, so running on after a match changes nothing. A code without a
    // row leaves the group cleared, and the result is still 1.
    for (const ReadingText& t : kReadingTexts) {
        if (t.readingCode == r.READINGCODE) {
            group.SCALEREADERRCODE = t.errorCode;
            group.DISPLAYVARIABLE = t.display;
            group.DISPLAYVARTEXTCOLOR = kRed;
            group.DISPLAYVARBACKGRDCOLOR = kLightGrey;
            group.STATUSMESSAGE = t.status;
            group.STATUSMSGTEXTCOLOR = kRed;
        }
    }
    // An away scale has code kHardwareError, so the loop has already set its colours and error
    // code; only the texts are replaced. This must stay after the loop, or the hardware words
    // would win. The sentence takes 24 characters besides the device, so a device longer than 36
    // overflows the 60 of STATUSMESSAGE, and statusLine_ keeps it whole.
    if (scale::isAway(r)) {
        group.DISPLAYVARIABLE = "No Response ";
        statusLine_ = AwayText(r);
        group.STATUSMESSAGE = statusLine_;
    }
    return 1;
}

std::string cScaleClient::AwayText(const SCALEREADING& r) {
    const std::string device = rt::clip(scale::awayDevice(r));
    return device.empty() ? std::string("Scale not answering.")
                          : "Scale not answering on " + device + ".";
}

BYTE cScaleClient::ShowReading(win::Window& window, const DSR& request) {
    GSR g;
    const BYTE result = StatusText(g);
    showStatus(window, request, g);
    return result;
}

void cScaleClient::showStatus(win::Window& window, const DSR& request, const GSR& g) const {
    const std::string status = g.STATUSMESSAGE.str();
    // The whole line is used only if the group's text is its beginning, so a line left from
    // another reading does not replace an unrelated status. The empty test is needed because every
    // text starts with an empty one.
    const bool cut = !status.empty() && statusLine_.starts_with(status);
    if (request.DISPLAYVARIABLEREF != nullptr) {
        // Stored as the window's STRING(30) variable holds it, padded.
        *request.DISPLAYVARIABLEREF = std::string(g.DISPLAYVARIABLE.raw());
    }
    window.setBackground(request.DISPLAYCONTROLNO, g.DISPLAYVARBACKGRDCOLOR);
    window.setFontColour(request.DISPLAYCONTROLNO, g.DISPLAYVARTEXTCOLOR);
    window.setText(request.DISPLAYCONTROLNO, g.DISPLAYVARIABLE.str());
    window.setText(request.STATUSMSGCONTROLNO, cut ? statusLine_ : status);
    window.setFontColour(request.STATUSMSGCONTROLNO, g.STATUSMSGTEXTCOLOR);
}

std::string cScaleClient::FormatWeight(std::string_view mainPart, std::string_view ouncesPart,
                                       BYTE unit) {
    const std::string main = rt::clip(mainPart);
    // Only unit 2 uses the ounces part: "2" and "3.5" become "2 lb 3.5 oz". An unknown unit gives
    // an empty text.
    switch (unit) {
        case 1:
            return main + " lb";
        case 2:
            return main + " lb " + rt::clip(ouncesPart) + " oz";
        case 3:
            return main + " oz";
        case 4:
            return main + " gr";
        case 5:
            return main + " kg";
        default:
            return {};
    }
}

bool cScaleClient::send(std::string_view text) {
    return bridge_->sendText(kScaleService, text);
}

void cScaleClient::sendHeld() {
    // SetCustomization itself clears or refills heldShow_, so a request that fails again waits for
    // the next poll. The held mode likewise stays until a send succeeds.
    if (heldShow_) {
        SetCustomization(*heldShow_);
    }
    if (!heldMode_.empty() && send(heldMode_)) {
        heldMode_.clear();
        yieldOnce();
    }
}

void cScaleClient::ZeroScale() {
    // The result is ignored and nothing is held: a zero command the service did not take is not
    // repeated later.
    send("ZeroScale " + std::to_string(M_PRIMARYSCALENUMBER));
}

void cScaleClient::SetCustomization(BYTE code) {
    send("SetCustomization " + std::to_string(code));
    yieldOnce();
    // Only this signal decides whether the request is held; the results of the two texts are not
    // looked at. A repeat sends all three steps again, in the same order.
    const bool shown = bridge_->signal(kScaleService, kShowInFront);
    yieldOnce();
    send("SetTopmost");
    yieldOnce();
    heldShow_ = shown ? std::nullopt : std::optional<BYTE>(code);
}

void cScaleClient::askMode(std::string text) {
    // Only the latest mode is kept: a require followed by an unrequire before the service is up
    // leaves just the unrequire to send. A successful send also drops an older held mode.
    heldMode_ = send(text) ? std::string() : std::move(text);
    yieldOnce();
}

void cScaleClient::RequirePrecisionScale() {
    askMode("RequirePrecisionScale " + std::to_string(M_MYAPPCODENO));
}

void cScaleClient::UnRequirePrecisionScale() {
    askMode("UnRequirePrecisionScale " + std::to_string(M_MYAPPCODENO));
}

void cScaleClient::UsePrimaryScale() {
    M_USEALTERNALESCALE = 0;
    // Before the service is recognized nothing is saved, since CheckScaleService will reset the
    // selection at that point anyway.
    if (M_STEELYARDWASRECOGNIZED != 0) {
        SaveSelection();
        M_HAVENOPRIMSCLNUMATSTARTUP = 0;
    }
}

void cScaleClient::ResetSelection() {
    M_PRIMARYSCALENUMBER = 1;
    M_ALTERNATESCALENUMBER = 0;
    M_USEALTERNALESCALE = 0;
    // With the flag down and the number at 1, later polls no longer adopt the first scale.
    M_HAVENOPRIMSCLNUMATSTARTUP = 0;
}

void cScaleClient::SaveSelection() const {
    if (M_PRIVATEINIPATH.empty()) {
        return;
    }
    // One entry holds the three numbers separated by blanks; right after ResetSelection it reads
    // "1 0 0".
    profile::QMINI_PUT({.section = "LocalScale", .key = "Selected", .file = M_PRIVATEINIPATH},
                       std::to_string(M_PRIMARYSCALENUMBER) + " " +
                           std::to_string(M_ALTERNATESCALENUMBER) + " " +
                           std::to_string(M_USEALTERNALESCALE));
}

BYTE cScaleClient::CanZeroScale() const {
    // Answers from the last reading taken, so a cleared reading gives 0.
    return (M_GRP_WEIGHTREADING.SCALEPROPERTIES & scale::property::kCanZero) != 0 ? 1 : 0;
}

std::string cScaleClient::ScaleTitle() const {
    return M_PRIMARYSCALENUMBER == 0 ? std::string() : M_GRP_WEIGHTREADING.SCALETITLE.str();
}

void cScaleClient::showTitle(win::Window& window, std::string_view titleLabel) const {
    const std::string title = ScaleTitle();
    // Clipped for the test, so a title of blanks hides the label too.
    window.setHidden(titleLabel, rt::clip(title).empty());
    window.setText(titleLabel, title);
}

std::string cScaleClient::ModelText() const {
    if (M_PRIMARYSCALENUMBER == 0 || M_GRP_WEIGHTREADING.SCALEMODELDESCR.blank()) {
        return {};
    }
    return "Model " + M_GRP_WEIGHTREADING.SCALEMODELDESCR.str();
}

void cScaleClient::GetScaleProperties(GSP& group) const {
    // Works because GSP repeats the start of SCALEREADING field by field, up to SCALESTATUS at
    // offset 98. A change to either layout must be made in both.
    std::memcpy(static_cast<void*>(&group), &M_GRP_WEIGHTREADING, sizeof group);
}

// Goes through pounds and ounces as common ground, then to the target. A target with a single
// number puts it in CONVERTEDPOUNDSPART, whatever its unit. Grams and kilograms are handled as
// targets only: with another source unit than 1 to 3, both converted parts stay 0.
void cScaleClient::ConvertUnits(GCW& g) {
    constexpr double kGrams = 453.59237;
    constexpr double kKilograms = 0.45359237;
    g.CONVERTEDPOUNDSPART = 0;
    g.CONVERTEDOUNCESPART = 0;
    const double a = g.ACTUALPOUNDSPART;
    const double o = g.ACTUALOUNCESPART;
    // The weight as decimal pounds and as ounces, whatever unit it came in.
    double pounds = 0;
    double ounces = 0;
    switch (g.ACTUALUNITS) {
        case 1:
            pounds = a;
            ounces = a * 16;
            break;
        case 2:
            pounds = a + o / 16;
            ounces = a * 16 + o;
            break;
        case 3:
            pounds = a / 16;
            ounces = a;
            break;
        default:
            return;
    }
    switch (g.TARGETUNITS) {
        case 1:
            g.CONVERTEDPOUNDSPART = pounds;
            break;
        case 2:
            // Copied as given, without carrying: 1 lb 20 oz stays so and does not become 2 lb 4
            // oz.
            if (g.ACTUALUNITS == 2) {
                g.CONVERTEDPOUNDSPART = a;
                g.CONVERTEDOUNCESPART = o;
            } else {
                // Whole pounds first, then the rest: 2.5 decimal pounds are 40 ounces, giving 2 lb
                // 8 oz.
                g.CONVERTEDPOUNDSPART = std::trunc(ounces / 16);
                g.CONVERTEDOUNCESPART = ounces - g.CONVERTEDPOUNDSPART * 16;
            }
            break;
        case 3:
            g.CONVERTEDPOUNDSPART = ounces;
            break;
        case 4:
            g.CONVERTEDPOUNDSPART = pounds * kGrams;
            break;
        case 5:
            g.CONVERTEDPOUNDSPART = pounds * kKilograms;
            break;
        default:
            break;
    }
}

}  // namespace qm::common
